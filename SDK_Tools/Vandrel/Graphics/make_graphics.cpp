// Writes the editor's data files into the folder given as the only argument (this folder):
// the display models (VQT text), the draw and material shaders (HLSL), the textures (PNG: the
// default texture, five background grids, the font atlas, the tab and the two buttons) and the
// default shaders that the editor copies next to new models. Run it again after a change:
//   cmake --build <build> --target vandrel_make_graphics
//   <build>/SDK_Tools/Vandrel/Graphics/vandrel_make_graphics SDK_Tools/Vandrel/Graphics
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextStream>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

QString g_Folder;

bool WriteText(const QString& name, const std::string& text) {
  QFile file(g_Folder + QLatin1Char('/') + name);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  std::string crlf;
  for (char c : text) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  return file.write(crlf.data(), static_cast<qint64>(crlf.size())) == static_cast<qint64>(crlf.size());
}

bool WritePng(const QString& name, const QImage& image) { return image.save(g_Folder + QLatin1Char('/') + name, "PNG"); }

// ---- Models ---------------------------------------------------------------------------------

struct V3 {
  double X, Y, Z;
};
V3 operator-(V3 a, V3 b) { return {a.X - b.X, a.Y - b.Y, a.Z - b.Z}; }
V3 Cross(V3 a, V3 b) { return {a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X}; }
V3 Normalized(V3 a) {
  const double l = std::sqrt(a.X * a.X + a.Y * a.Y + a.Z * a.Z);
  return l > 0 ? V3{a.X / l, a.Y / l, a.Z / l} : V3{0, 1, 0};
}

std::string Num(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6f", v);
  std::string s = text;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s == "-0" || s.empty() ? "0" : s;
}

// One model of one part; triangles take the face normal unless corners give their own.
class Model {
 public:
  explicit Model(const char* part) { m_Text = "VQT1\nFilterType(None)\nCullingType(AABB)\n<Part> Name(" + std::string(part) + ")\n"; }

  // Corners a, b, c run clockwise seen from the front, as the engine draws a front face.
  void Triangle(V3 a, V3 b, V3 c) { Triangle(a, b, c, Normalized(Cross(b - a, c - a)), Normalized(Cross(b - a, c - a)), Normalized(Cross(b - a, c - a))); }
  void Triangle(V3 a, V3 b, V3 c, V3 na, V3 nb, V3 nc) {
    const V3 p[3] = {a, b, c}, n[3] = {na, nb, nc};
    m_Text += "\t<Triangle>\n";
    for (int v = 0; v < 3; ++v) {
      const std::string i = "[" + std::to_string(v) + "](";
      m_Text += "\t\tX" + i + Num(p[v].X) + ") Y" + i + Num(p[v].Y) + ") Z" + i + Num(p[v].Z) + ") NX" + i +
                Num(n[v].X) + ") NY" + i + Num(n[v].Y) + ") NZ" + i + Num(n[v].Z) + ") U1" + i + Num(p[v].X * 0.5 + 0.5) +
                ") V1" + i + Num(0.5 - p[v].Y * 0.5) + ")\n";
    }
  }
  // Both sides of a flat quad a b c d (in order round its edge).
  void TwoSidedQuad(V3 a, V3 b, V3 c, V3 d) {
    Triangle(a, b, c);
    Triangle(a, c, d);
    Triangle(a, c, b);
    Triangle(a, d, c);
  }
  // An axis-aligned box seen from outside.
  void Box(V3 lo, V3 hi) {
    auto at = [&](int i) { return V3{i & 1 ? hi.X : lo.X, i & 2 ? hi.Y : lo.Y, i & 4 ? hi.Z : lo.Z}; };
    // Faces as corner indices, wound clockwise seen from outside in the engine's space.
    const int faces[6][4] = {{1, 3, 7, 5}, {0, 4, 6, 2}, {2, 6, 7, 3}, {0, 1, 5, 4}, {4, 5, 7, 6}, {0, 2, 3, 1}};
    for (const auto& f : faces) {
      Face(at(f[0]), at(f[1]), at(f[2]));
      Face(at(f[0]), at(f[2]), at(f[3]));
    }
  }
  const std::string& Text() const { return m_Text; }

 private:
  // A triangle of a closed solid, turned so that it faces away from the origin side it bounds.
  void Face(V3 a, V3 b, V3 c) {
    const V3 n = Cross(b - a, c - a);
    const V3 centre{(a.X + b.X + c.X) / 3, (a.Y + b.Y + c.Y) / 3, (a.Z + b.Z + c.Z) / 3};
    if (n.X * centre.X + n.Y * centre.Y + n.Z * centre.Z < 0) Triangle(a, c, b);
    else Triangle(a, b, c);
  }
  friend class Solid;
  std::string m_Text;
};

// A closed solid around the origin whose triangles are turned outwards.
class Solid : public Model {
 public:
  using Model::Model;
  void Add(V3 a, V3 b, V3 c, V3 inside) {
    const V3 n = Cross(b - a, c - a);
    const V3 out = a - inside;
    if (n.X * out.X + n.Y * out.Y + n.Z * out.Z < 0) Triangle(a, c, b);
    else Triangle(a, b, c);
  }
};

std::string GridModel() {
  // Lines across the Y = 0 plane from -1 to 1, 16 cells each way; each line a thin two-sided strip.
  Model m("Grid");
  const double w = 0.003;
  for (int i = 0; i <= 16; ++i) {
    const double t = -1 + i / 8.0;
    m.TwoSidedQuad({t - w, 0, -1}, {t + w, 0, -1}, {t + w, 0, 1}, {t - w, 0, 1});
    m.TwoSidedQuad({-1, 0, t - w}, {1, 0, t - w}, {1, 0, t + w}, {-1, 0, t + w});
  }
  return m.Text();
}

std::string BallModel() {
  // A sphere of radius 1 from 12 slices and 8 stacks, with smooth normals.
  Model m("Ball");
  const int slices = 12, stacks = 8;
  auto at = [&](int i, int j) {
    const double lat = M_PI * (static_cast<double>(j) / stacks - 0.5), lon = 2 * M_PI * i / slices;
    return V3{std::cos(lat) * std::sin(lon), std::sin(lat), std::cos(lat) * std::cos(lon)};
  };
  for (int j = 0; j < stacks; ++j)
    for (int i = 0; i < slices; ++i) {
      const V3 a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
      auto tri = [&](V3 p, V3 q, V3 r) {
        const V3 n = Cross(q - p, r - p);
        if (n.X * p.X + n.Y * p.Y + n.Z * p.Z < 0) m.Triangle(p, r, q, p, r, q);
        else m.Triangle(p, q, r, p, q, r);
      };
      if (j > 0) tri(a, b, c);
      if (j < stacks - 1) tri(a, c, d);
    }
  return m.Text();
}

std::string BoxModel(const char* name) {
  Model m(name);
  m.Box({-1, -1, -1}, {1, 1, 1});
  return m.Text();
}

// A bone: a double pyramid from its start (the origin) to its end at y = 1, widest at y = 0.2.
std::string BoneModel() {
  Solid m("Bone");
  const V3 start{0, 0, 0}, end{0, 1, 0}, inside{0, 0.2, 0};
  const V3 ring[4] = {{0.1, 0.2, 0}, {0, 0.2, 0.1}, {-0.1, 0.2, 0}, {0, 0.2, -0.1}};
  for (int i = 0; i < 4; ++i) {
    m.Add(start, ring[i], ring[(i + 1) % 4], inside);
    m.Add(end, ring[(i + 1) % 4], ring[i], inside);
  }
  return m.Text();
}

// The bone's Y axis: a thin four-sided arrow along +Y from the origin to 0.5.
std::string BoneYAxisModel() {
  Solid m("YAxis");
  const V3 tip{0, 0.5, 0}, inside{0, 0.25, 0};
  const V3 base[4] = {{0.02, 0, 0}, {0, 0, 0.02}, {-0.02, 0, 0}, {0, 0, -0.02}};
  for (int i = 0; i < 4; ++i) m.Add(tip, base[i], base[(i + 1) % 4], inside);
  m.Add(base[0], base[1], base[2], inside);
  m.Add(base[0], base[2], base[3], inside);
  return m.Text();
}

std::string PlaneModel() {
  // The planar projection's marker: the square -0.5..0.5 of the XY plane, seen from both sides.
  Model m("Plane");
  m.TwoSidedQuad({-0.5, -0.5, 0}, {0.5, -0.5, 0}, {0.5, 0.5, 0}, {-0.5, 0.5, 0});
  return m.Text();
}

// ---- Shaders --------------------------------------------------------------------------------

// A wireframe material: the vertex shader gives each corner of a triangle (three vertices per
// triangle, in order) its barycentric weights and the pixel shader keeps only the pixels within
// about a pixel of an edge. position says where a corner lies (model space, or a texture
// coordinate layout), keep which triangles are drawn (interpolated, above one half).
std::string WireShader(const char* what, const char* position, const char* keep, const char* colour) {
  return std::string("// ") + what + R"(
struct VS_to_PS {
	float4 Pos : SV_POSITION;
	float4 Color : COLOR;
	float3 Weights : TEXCOORD0;
	float Keep : TEXCOORD1;
};

VS_to_PS VS(VS_structure In, uint Id : SV_VertexID) {
	VS_to_PS Out;
	float4 Corner = )" + position + R"(;
	Out.Pos = mul(mul(Corner, ObjectToWorld), WorldToImage);
	Out.Color = )" + colour + R"(;
	Out.Keep = )" + keep + R"(;
	uint C = Id % 3;
	Out.Weights = float3(C == 0 ? 1.0 : 0.0, C == 1 ? 1.0 : 0.0, C == 2 ? 1.0 : 0.0);
	return Out;
}

float4 PS(VS_to_PS In) : SV_TARGET {
	float3 Width = max(fwidth(In.Weights), float3(0.00001, 0.00001, 0.00001));
	float3 Distance = In.Weights / Width;
	if (In.Keep < 0.5 || min(Distance.x, min(Distance.y, Distance.z)) > 1.0) {
		discard;
	}
	return In.Color;
}
)";
}

const char* kPositionShader = R"(// The model's world position as colour: the 3D view and the overlay read where a pixel lies.
struct VS_to_PS {
	float4 Pos : SV_POSITION;
	float3 WorldPos : TEXCOORD0;
};

VS_to_PS VS(VS_structure In) {
	VS_to_PS Out;
	float4 World = mul(float4(In.Pos.xyz, 1.0), ObjectToWorld);
	Out.Pos = mul(World, WorldToImage);
	Out.WorldPos = World.xyz;
	return Out;
}

float4 PS(VS_to_PS In) : SV_TARGET {
	return float4(In.WorldPos, 1.0);
}
)";

struct DrawShader {
  const char* Name;
  const char* Comment;
  const char* Body;
};

// Draw shaders: PS alone; the engine's vertex shader places the quad (ObjectPos -1..1).
const DrawShader kDrawShaders[] = {
    {"Editor_D_Circle_Filled", "A filled circle in the input colour.",
     "\tif (dot(ObjectPos, ObjectPos) > 1.0) {\n\t\tdiscard;\n\t}\n\treturn Color;\n"},
    {"Editor_D_Circle_EllipseCut", "A ring: the circle less the ellipse of Arg[0].xy (inner radii as fractions).",
     "\tfloat2 Inner = max(Arg[0].xy, float2(0.0001, 0.0001));\n\tfloat2 Q = ObjectPos / Inner;\n"
     "\tif (dot(ObjectPos, ObjectPos) > 1.0 || dot(Q, Q) < 1.0) {\n\t\tdiscard;\n\t}\n\treturn Color;\n"},
    {"Editor_D_FullQuad_Color", "The whole quad in the input colour.", "\treturn Color;\n"},
    {"Editor_D_ThinLine", "A thin line: the whole quad in the input colour.", "\treturn Color;\n"},
    {"Editor_D_FullQuad_1Tex", "The first input, filtered, times the input colour.",
     "\treturn tex_0.Sample(samLinear, UV1) * Color;\n"},
    {"Editor_D_FullQuad_Clamped_1Tex", "The first input, filtered and clamped, times the input colour.",
     "\treturn tex_0.Sample(samClampedLinear, UV1) * Color;\n"},
    {"Editor_D_FullQuad_Clamped_NN_1Tex", "The first input, clamped and unfiltered, times the input colour.",
     "\treturn tex_0.Sample(samClampedConstant, UV1) * Color;\n"},
    {"Editor_D_Stripes", "Stripes: every other unit of the first source coordinate in the input colour.",
     "\tif (frac(UV1.x) >= 0.5) {\n\t\tdiscard;\n\t}\n\treturn Color;\n"},
    {"Editor_D_ThinLine_Dotted", "A dotted thin line: every other unit of the first source coordinate.",
     "\tif (frac(UV1.x) >= 0.5) {\n\t\tdiscard;\n\t}\n\treturn Color;\n"},
    {"Editor_D_FullQuad_Border_1Tex", "The first input with a one-pixel border in the input colour.",
     "\tfloat2 Edge = (1.0 - abs(ObjectPos)) / max(fwidth(ObjectPos), float2(0.00001, 0.00001));\n"
     "\tif (min(Edge.x, Edge.y) < 1.0) {\n\t\treturn Color;\n\t}\n\treturn tex_0.Sample(samLinear, UV1);\n"},
    {"Editor_D_FullQuad_Add_Border_2Tex", "The first two inputs added, with a one-pixel border in the input colour.",
     "\tfloat2 Edge = (1.0 - abs(ObjectPos)) / max(fwidth(ObjectPos), float2(0.00001, 0.00001));\n"
     "\tif (min(Edge.x, Edge.y) < 1.0) {\n\t\treturn Color;\n\t}\n"
     "\treturn tex_0.Sample(samLinear, UV1) + tex_1.Sample(samLinear, UV2);\n"},
};

std::string DrawShaderText(const DrawShader& s) {
  return std::string("// ") + s.Comment + "\nfloat4 PS(VS_to_PS input) : SV_TARGET {\n" + s.Body + "}\n";
}

// The shaders copied next to new models: the vertex colour times zero, one or two textures,
// and the solid shape that casts shadows.
std::string MultiplyShader(int textures) {
  std::string sample;
  for (int t = 0; t < textures; ++t)
    sample += "\tAlbedo *= tex_" + std::to_string(t) + ".Sample(samMipmap, In.UV" + std::to_string(t + 1) + ");\n";
  return "// The vertex and instance colour times " + std::to_string(textures) +
         " texture(s), lit by the ambient light and the scene's lights.\n" + R"(struct VS_to_PS {
	float4 Pos : SV_POSITION;
	float3 WorldPos : TEXCOORD0;
	float2 UV1 : TEXCOORD1;
	float2 UV2 : TEXCOORD2;
	float3 Normal : NORMAL;
	float4 Color : COLOR;
};

VS_to_PS VS(VS_structure In) {
	VS_to_PS Out;
	float4 World = mul(float4(In.Pos.xyz, 1.0), ObjectToWorld);
	Out.Pos = mul(World, WorldToImage);
	Out.WorldPos = World.xyz;
	Out.UV1 = In.Tex.xy;
	Out.UV2 = In.Tex.zw;
	Out.Normal = mul(float4(In.Normal, 0.0), ObjectToWorld).xyz;
	Out.Color = In.Color * InstanceColor;
	return Out;
}

float4 PS(VS_to_PS In) : SV_TARGET {
	UseCuttingPlane(In.WorldPos);
	float3 Normal = In.Normal;
	float Length = length(Normal);
	Normal = (Length > 0.0) ? Normal / Length : float3(0.0, 1.0, 0.0);
	float3 Diffuse;
	float3 Specular;
	Engine_GetDiffuseAndSpecularLight(In.WorldPos, Normal, 16.0, Diffuse, Specular);
	float4 Albedo = In.Color;
)" + sample + R"(	return float4(Albedo.rgb * Diffuse + Specular * 0.1, Albedo.a);
}
)";
}

const char* kShadowSolid = R"(// The solid shape for the shadow pass: only the depth of the positions counts.
struct VS_to_PS {
	float4 Pos : SV_POSITION;
};

VS_to_PS VS(VS_structure In) {
	VS_to_PS Out;
	Out.Pos = mul(mul(float4(In.Pos.xyz, 1.0), ObjectToWorld), WorldToImage);
	return Out;
}

float4 PS(VS_to_PS In) : SV_TARGET {
	return float4(1.0, 1.0, 1.0, 1.0);
}
)";

// ---- Textures -------------------------------------------------------------------------------

QImage Filled(int w, int h, const std::function<QColor(int, int)>& pixel) {
  QImage image(w, h, QImage::Format_RGBA8888);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.setPixelColor(x, y, pixel(x, y));
  return image;
}

// 16 x 16 cells of 16 x 16 pixels: white characters on transparent black, the cell of code c at
// column c mod 16 and row c / 16 (codes 160 to 255 as Latin-1, the rest of 128..159 left empty).
QImage FontAtlas() {
  QImage atlas(256, 256, QImage::Format_RGBA8888);
  atlas.fill(QColor(255, 255, 255, 0));
  QPainter painter(&atlas);
  QFont font(QStringLiteral("DejaVu Sans Mono"));
  font.setPixelSize(13);
  font.setStyleStrategy(QFont::NoAntialias);
  painter.setFont(font);
  painter.setPen(Qt::white);
  for (int c = 33; c < 256; ++c) {
    if (c >= 127 && c < 161) continue;
    const QRect cell((c % 16) * 16, (c / 16) * 16, 16, 16);
    painter.drawText(cell, Qt::AlignCenter, QString(QChar(c)));
  }
  painter.end();
  return atlas;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: vandrel_make_graphics FOLDER\n");
    return 2;
  }
  g_Folder = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(g_Folder + QStringLiteral("/DefaultShaders"));
  bool ok = true;

  ok &= WriteText(QStringLiteral("Editor_Model_Grid.vqt"), GridModel());
  ok &= WriteText(QStringLiteral("Editor_Model_Ball.vqt"), BallModel());
  ok &= WriteText(QStringLiteral("Editor_Model_Box.vqt"), BoxModel("Box"));
  ok &= WriteText(QStringLiteral("Editor_Model_Line.vqt"), BoxModel("Line"));
  ok &= WriteText(QStringLiteral("Editor_Model_Bone.vqt"), BoneModel());
  ok &= WriteText(QStringLiteral("Editor_Model_Bone_YAxis.vqt"), BoneYAxisModel());
  ok &= WriteText(QStringLiteral("Editor_Model_Plane.vqt"), PlaneModel());

  for (const DrawShader& s : kDrawShaders) ok &= WriteText(QString::fromLatin1(s.Name) + ".hlsl", DrawShaderText(s));
  ok &= WriteText(QStringLiteral("Editor_DefaultMaterialShader.hlsl"), MultiplyShader(1));  // parts without a shader
  const char* model = "float4(In.Pos.xyz, 1.0)";
  const char* uv1 = "float4(In.Tex.x, In.Tex.y, 0.0, 1.0)";
  const char* uv2 = "float4(In.Tex.z, In.Tex.w, 0.0, 1.0)";
  const char* all = "1.0";
  const char* selected = "(In.Selected > 0.5 ? 1.0 : 0.0)";
  const char* plain = "InstanceColor";
  const char* orange = "float4(1.0, 0.55, 0.0, 1.0)";
  ok &= WriteText(QStringLiteral("Editor_M_Wire.hlsl"), WireShader("The model's triangles as a wireframe in the instance colour.", model, all, plain));
  ok &= WriteText(QStringLiteral("Editor_M_WireSelection.hlsl"), WireShader("The wireframe of the triangles with a selected corner, in orange.", model, selected, orange));
  ok &= WriteText(QStringLiteral("Editor_M_Wire_UV1.hlsl"), WireShader("The triangles laid out by their first texture coordinates, as a wireframe.", uv1, all, plain));
  ok &= WriteText(QStringLiteral("Editor_M_WireSelection_UV1.hlsl"), WireShader("The selection laid out by the first texture coordinates, in orange.", uv1, selected, orange));
  ok &= WriteText(QStringLiteral("Editor_M_Wire_UV2.hlsl"), WireShader("The triangles laid out by their second texture coordinates, as a wireframe.", uv2, all, plain));
  ok &= WriteText(QStringLiteral("Editor_M_WireSelection_UV2.hlsl"), WireShader("The selection laid out by the second texture coordinates, in orange.", uv2, selected, orange));
  ok &= WriteText(QStringLiteral("Editor_M_Position.hlsl"), kPositionShader);
  for (int t = 0; t < 3; ++t)
    ok &= WriteText(QStringLiteral("DefaultShaders/M_Multiply_%1Tex.hlsl").arg(t), MultiplyShader(t));
  ok &= WriteText(QStringLiteral("DefaultShaders/M_Shadow_Solid.hlsl"), kShadowSolid);

  ok &= WritePng(QStringLiteral("Editor_DefaultTexture.png"), Filled(64, 64, [](int x, int y) {
    return ((x / 8 + y / 8) % 2) ? QColor(235, 235, 235) : QColor(200, 200, 200);
  }));
  for (int size : {8, 16, 32, 64, 128})
    ok &= WritePng(QStringLiteral("Editor_2DGrid_%1.png").arg(size), Filled(size, size, [](int x, int y) {
      return x == 0 || y == 0 ? QColor(255, 255, 255, 96) : QColor(255, 255, 255, 0);
    }));
  ok &= WritePng(QStringLiteral("Editor_FontAtlas_LucidaConsole_10.png"), FontAtlas());
  ok &= WritePng(QStringLiteral("Editor_Tab.png"), Filled(32, 20, [](int x, int y) {
    const bool corner = (y < 3 && (x < 3 - y || x > 28 + y));
    return corner ? QColor(255, 255, 255, 0) : QColor(255, 255, 255, y == 0 || x == 0 || x == 31 ? 255 : 220);
  }));
  for (bool down : {false, true})
    ok &= WritePng(down ? QStringLiteral("Editor_ButtonDown.png") : QStringLiteral("Editor_ButtonUp.png"),
                   Filled(32, 20, [down](int x, int y) {
                     const bool light = (x == 0 || y == 0) != down, dark = (x == 31 || y == 19) != down;
                     return light ? QColor(250, 250, 250) : dark ? QColor(90, 90, 90) : QColor(down ? 170 : 200, down ? 170 : 200, down ? 170 : 200);
                   }));
  if (!ok) {
    std::fprintf(stderr, "vandrel_make_graphics: a file could not be written\n");
    return 1;
  }
  return 0;
}
