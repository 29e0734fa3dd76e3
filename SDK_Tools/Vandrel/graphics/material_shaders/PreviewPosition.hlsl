// The tools' pending drag, from the instance's user data (zero when none): Arg[0] = (A, mode),
// Arg[1] = (B, 0) for a vertex transform. It moves the corners whose selection is above 0: mode 1
// moves by A, 2 to 4 rotate about the X, Y or Z axis through A by A's component of that axis in
// degrees, 5 scales by A about B. A texture-coordinate drag (Arg[1].w is its channel) leaves
// positions alone.
float3 PreviewPosition(float3 P, float Selected) {
	if (!(Selected > 0.0) || Arg[1].w != 0.0) {
		return P;
	}
	int Mode = (int)round(Arg[0].w);
	float3 A = Arg[0].xyz;
	float3 B = Arg[1].xyz;
	if (Mode == 1) {
		return P + A;
	}
	if (Mode == 5) {
		return (P - B) * A + B;
	}
	if (Mode < 2 || Mode > 4) {
		return P;
	}
	float3 D;
	float Angle;
	if (Mode == 2) {
		D = P - float3(0.0, A.y, A.z);
		Angle = radians(A.x);
	} else if (Mode == 3) {
		D = P - float3(A.x, 0.0, A.z);
		Angle = radians(A.y);
	} else {
		D = P - float3(A.x, A.y, 0.0);
		Angle = radians(A.z);
	}
	float C = cos(Angle);
	float S = sin(Angle);
	if (Mode == 2) {
		return float3(D.x, D.y * C - D.z * S, D.y * S + D.z * C) + float3(0.0, A.y, A.z);
	}
	if (Mode == 3) {
		return float3(D.x * C + D.z * S, D.y, -D.x * S + D.z * C) + float3(A.x, 0.0, A.z);
	}
	// About Z the commit turns the other way round from X and Y; the preview turns with it.
	return float3(D.x * C + D.y * S, -D.x * S + D.y * C, D.z) + float3(A.x, A.y, 0.0);
}
