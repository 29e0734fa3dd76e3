// Writes the editor's generated data files into the folder given as the only argument (this
// folder): the display models (VQT text) and the textures (PNG: the default texture, five
// background grids, the font atlas, the tab and the two buttons). The shaders in this folder are
// written by hand, and the build writes the material and default shaders from the templates in
// material_shaders/. Run it again after a change:
//   cmake --build <build> --target vandrel_make_graphics
//   <build>/SDK_Tools/Vandrel/graphics/vandrel_make_graphics SDK_Tools/Vandrel/graphics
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
  bool ok = true;

  ok &= WriteText(QStringLiteral("Editor_Model_Grid.vqt"), GridModel());
  ok &= WriteText(QStringLiteral("Editor_Model_Ball.vqt"), BallModel());
  ok &= WriteText(QStringLiteral("Editor_Model_Box.vqt"), BoxModel("Box"));
  ok &= WriteText(QStringLiteral("Editor_Model_Line.vqt"), BoxModel("Line"));
  ok &= WriteText(QStringLiteral("Editor_Model_Bone.vqt"), BoneModel());
  ok &= WriteText(QStringLiteral("Editor_Model_Bone_YAxis.vqt"), BoneYAxisModel());
  ok &= WriteText(QStringLiteral("Editor_Model_Plane.vqt"), PlaneModel());

  ok &= WritePng(QStringLiteral("Editor_DefaultTexture.png"), Filled(64, 64, [](int x, int y) {
    return ((x / 8 + y / 8) % 2) ? QColor(235, 235, 235) : QColor(200, 200, 200);
  }));
  // The grids carry their lines in colour on black, opaque: the flat views tint them with the
  // input colour and the UV views add them to the background texture.
  for (int size : {8, 16, 32, 64, 128})
    ok &= WritePng(QStringLiteral("Editor_2DGrid_%1.png").arg(size), Filled(size, size, [](int x, int y) {
      return x == 0 || y == 0 ? QColor(255, 255, 255) : QColor(0, 0, 0);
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
