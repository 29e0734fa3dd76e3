// The tools' pending drag of texture coordinates, from the instance's user data (zero when
// none): Arg[0] = (A, 0, mode), Arg[1] = (B, 0, channel). It moves the selected corners' coordinates
// of its channel: mode 1 moves by A, 2 rotates about B by A.x degrees, 3 scales by A about B.
float2 PreviewTexCoord(float2 Q, float Selected, float Channel) {
	if (!(Selected > 0.0) || Arg[1].w != Channel) {
		return Q;
	}
	int Mode = (int)round(Arg[0].w);
	float2 A = Arg[0].xy;
	float2 B = Arg[1].xy;
	if (Mode == 1) {
		return Q + A;
	}
	if (Mode == 3) {
		return (Q - B) * A + B;
	}
	if (Mode == 2) {
		float Angle = radians(A.x);
		float C = cos(Angle);
		float S = sin(Angle);
		float2 D = Q - B;
		return float2(D.x * C - D.y * S, D.x * S + D.y * C) + B;
	}
	return Q;
}
