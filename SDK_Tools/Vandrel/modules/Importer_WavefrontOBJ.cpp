#include "SDK_Tools/Vandrel/modules/Importer_WavefrontOBJ.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "SDK_Tools/Vandrel/modules/StringMethods.h"
#include "platform/os/MessageBox.h"

namespace {

// An index as a whole number: to the nearest, an exact half to the even neighbour.
int RoundIndex(double value) {
  const double rounded = std::nearbyint(value);
  if (!(rounded > double(INT_MIN))) return INT_MIN;
  if (rounded > double(INT_MAX)) return INT_MAX;
  return int(rounded);
}

float Number(std::u16string_view token) { return float(LeadingNumber(token)); }

// The next blank-separated token of rest, taken off its front; empty when none is left.
std::u16string_view NextToken(std::u16string_view& rest) {
  const size_t start = std::min(rest.find_first_not_of(u' '), rest.size());
  const size_t end = std::min(rest.find(u' ', start), rest.size());
  const std::u16string_view token = rest.substr(start, end - start);
  rest.remove_prefix(end);
  return token;
}

}  // namespace

void Importer_WavefrontOBJ::InitImporter() {
  m_Positions.reserve(101);
  m_TexCoords.reserve(101);
  m_Normals.reserve(101);
  m_Faces.reserve(101);
  m_Materials.reserve(33);
}

int Importer_WavefrontOBJ::ImportOBJ(const WString& FileName) { return ReadOBJ(FileName) ? BuildOBJModel() : 0; }

bool Importer_WavefrontOBJ::ReadOBJ(const WString& FileName) {
  m_FileName = FileName;
  m_CurrentMaterial.clear();
  m_Positions.clear();
  m_TexCoords.clear();
  m_Normals.clear();
  m_Faces.clear();
  m_MaterialCount = 0;
  m_Whole = true;
  // The file is read before the model is made: a file without faces makes none, and its box
  // says so after what the lines gave to complain about. Its lines are parsed as they are read,
  // so a file that fails is known only at its end, or where the room runs out: the gathering
  // drops what the lines gave, and the box of an unreadable file says why.
  const bool read = DoneInRoom([&] {
    return Gathered([&] {
      if (!ReadFileLines(FileName, [this](std::u16string_view line) { TakeOBJLine(line); })) return false;
      if (m_Faces.empty())
        Complain(kOBJErrorTitle, FileName + u" holds no faces, so there is no model in it. Nothing was loaded.");
      return true;
    });
  });
  if (!read) ImportFailed();
  return read && !m_Faces.empty();
}

// An import that ran out of room leaves the lists holding most of what the process had.
void Importer_WavefrontOBJ::ImportFailed() {
  m_Positions = {};
  m_TexCoords = {};
  m_Normals = {};
  m_Faces = {};
  m_Materials = {};
  m_MaterialCount = 0;
  m_CurrentMaterial = WString();
  InitImporter();
  MessageBoxW(nullptr, ReadErrorText(m_FileName).c_str(), kEditorTitle, MB_OK);
}

int Importer_WavefrontOBJ::BuildOBJModel() {
  m_Model = 0;
  m_CurrentPart = -1;
  m_CurrentTriangle = -1;
  m_CurrentColor = kStartColor;
  if (m_Faces.empty()) return 0;
  m_Model = m_Engine.Model_CreateEmpty();
  m_Shell.CheckEngineMessages();
  if (m_Model < 1) return 0;  // the engine said why
  if (DoneInRoom([&] {
        BuildImportedModel();
        return true;
      }))
    return m_Model;
  // No room for the model: none is made.
  m_Engine.Model_Delete(m_Model);
  m_Shell.CheckEngineMessages();
  m_Model = 0;
  ImportFailed();
  return 0;
}

// A file that cannot be read is no damage to the import; named on many lines, it is told of once.
void Importer_WavefrontOBJ::LoadMTL(const WString& FileName) {
  Gathered([&] {
    if (!ReadFileLines(FileName, [this](std::u16string_view line) { TakeMTLLine(line); }))
      Complain(kEditorTitle, ReadErrorText(FileName), MB_OK);
    return true;
  });
}

void Importer_WavefrontOBJ::TakeOBJLine(std::u16string_view Line) { ParseOBJLine(BlanksTrimmed(Line)); }
void Importer_WavefrontOBJ::TakeMTLLine(std::u16string_view Line) { ParseMTLLine(BlanksTrimmed(Line)); }

// Holds one gathering for as long as it lives, so that a throw out of the work (memory running
// out) ends the gathering too; the outermost drops the complaints unless its work was done.
class Importer_WavefrontOBJ::GatheringScope {
 public:
  GatheringScope(Importer_WavefrontOBJ& importer, const bool& done) : m_Importer(importer), m_Done(done) {
    ++m_Importer.m_Gathering;
  }
  ~GatheringScope() {
    if (--m_Importer.m_Gathering == 0 && !m_Done) m_Importer.m_Complaints.clear();
  }
  GatheringScope(const GatheringScope&) = delete;
  GatheringScope& operator=(const GatheringScope&) = delete;

 private:
  Importer_WavefrontOBJ& m_Importer;
  const bool& m_Done;  // set only when the work returns
};

template <class Work>
bool Importer_WavefrontOBJ::Gathered(Work work) {
  bool done = false;
  {
    const GatheringScope gathering(*this, done);
    done = work();
  }
  if (m_Gathering == 0) ShowComplaints();
  return done;
}

void Importer_WavefrontOBJ::Complain(const char16_t* title, const WString& text, unsigned style) {
  auto box = m_Complaints.begin();
  while (box != m_Complaints.end() && WString(box->Title) != title) ++box;
  if (box == m_Complaints.end()) box = m_Complaints.insert(box, {title, style, {}});
  box->Texts.Add(text);
  if (m_Gathering == 0) ShowComplaints();
}

// A file of many odd lines (a vertex colour after every position) gives one box per kind of
// file, each text once with its repeats counted, as the engine's messages are shown.
void Importer_WavefrontOBJ::ShowComplaints() {
  const auto complaints = std::move(m_Complaints);
  m_Complaints.clear();
  for (const ComplaintBox& box : complaints) MessageBoxW(nullptr, box.Texts.Text().c_str(), box.Title, box.Style);
}

Importer_WavefrontOBJ::LineTokens::LineTokens(std::u16string_view Line) {
  for (std::u16string_view token = NextToken(Line); !token.empty(); token = NextToken(Line), ++m_Count)
    if (m_Held < m_Tokens.size()) m_Tokens[m_Held++] = token;
}

bool Importer_WavefrontOBJ::CountFits(const LineTokens& tokens, size_t needed, bool exact, const char16_t* title,
                                      const char16_t* message) {
  const size_t n = tokens.Count();
  if (n < needed || (exact && n > needed)) Complain(title, message);
  return n >= needed;
}

void Importer_WavefrontOBJ::ParseOBJLine(std::u16string_view Line) {
  if (Line.empty() || Line[0] == u'#') return;
  const LineTokens tokens(Line);
  const std::u16string_view keyword = tokens[0];
  // A line short of tokens is still carried out, with what it has.
  auto check = [&](size_t needed, bool exact, const char16_t* message) {
    if (!CountFits(tokens, needed, exact, kOBJErrorTitle, message)) m_Whole = false;
  };
  if (keyword == u"mtllib") {
    check(2, true, u"Wrong number of arguments to the keyword mtllib.");
    LoadMTL(WString(tokens[1]));
  } else if (keyword == u"usemtl") {
    check(2, true, u"Wrong number of arguments to the keyword usemtl.");
    m_CurrentMaterial = WString(tokens[1]);
  } else if (keyword == u"v") {
    check(4, true, u"Wrong number of arguments to the keyword v.");
    m_Positions.push_back({Number(tokens[1]), Number(tokens[2]), Number(tokens[3])});
  } else if (keyword == u"vt") {
    check(3, false, u"Too few arguments to the keyword vt.");
    m_TexCoords.push_back({Number(tokens[1]), Number(tokens[2])});
  } else if (keyword == u"vn") {
    check(4, true, u"Wrong number of arguments to the keyword vn.");
    m_Normals.push_back({Number(tokens[1]), Number(tokens[2]), Number(tokens[3])});
  } else if (keyword == u"f") {
    check(4, false, u"A polygon must have at least 3 vertices.");
    // A fan around the first corner, in the file's winding; only the first triangle after a
    // "usemtl" carries the material, and so starts the new part.
    std::u16string_view corners = Line;
    NextToken(corners);  // the keyword
    const FaceCorner first = ParseFaceCorner(NextToken(corners));
    FaceCorner previous = ParseFaceCorner(NextToken(corners));
    for (std::u16string_view token = NextToken(corners); !token.empty(); token = NextToken(corners)) {
      const FaceCorner corner = ParseFaceCorner(token);
      m_Faces.push_back({m_CurrentMaterial, {first, previous, corner}});
      m_CurrentMaterial.clear();
      previous = corner;
    }
  }
}

void Importer_WavefrontOBJ::AddMaterial(const WString& Name) {
  if (size_t(m_MaterialCount) == m_Materials.size()) m_Materials.emplace_back();
  ImportMaterial& slot = m_Materials[size_t(m_MaterialCount++)];
  slot.Name = Name;
  slot.TextureName.clear();
  slot.Color = kStartColor;
}

void Importer_WavefrontOBJ::ParseMTLLine(std::u16string_view Line) {
  if (Line.empty() || Line[0] == u'#') return;
  const LineTokens tokens(Line);
  const std::u16string_view keyword = tokens[0];
  auto check = [&](size_t needed, const char16_t* message) {
    CountFits(tokens, needed, true, kMTLErrorTitle, message);
  };
  // Settings before the first "newmtl" have no material to go to.
  ImportMaterial* last = m_MaterialCount > 0 ? &m_Materials[size_t(m_MaterialCount - 1)] : nullptr;
  if (keyword == u"newmtl") {
    check(2, u"Wrong number of arguments to the keyword newmtl.");
    AddMaterial(WString(tokens[1]));
  } else if (keyword == u"map_Kd") {
    check(2, u"Wrong number of arguments to the keyword map_Kd.");
    if (last) last->TextureName = WString(tokens[1]);
  } else if (keyword == u"Kd") {
    check(4, u"Wrong number of arguments to the keyword Kd.");
    if (last) last->Color = {Number(tokens[1]), Number(tokens[2]), Number(tokens[3])};
  }
}

FaceCorner Importer_WavefrontOBJ::ParseFaceCorner(std::u16string_view Token) {
  FaceCorner corner;
  int* const fields[3] = {&corner.PositionIndex, &corner.TexCoordIndex, &corner.NormalIndex};
  size_t slot = 0, start = 0;
  for (size_t i = 0; i <= Token.size(); ++i) {
    if (i < Token.size() && Token[i] != u'/') continue;
    if (slot < 3) *fields[slot] = RoundIndex(LeadingNumber(Token.substr(start, i - start)));
    ++slot;
    start = i + 1;
  }
  return corner;
}

int Importer_WavefrontOBJ::FindMaterial(const WString& Name) const {
  for (int i = 0; i < m_MaterialCount; ++i)
    if (m_Materials[size_t(i)].Name == Name) return i;
  return -1;
}

void Importer_WavefrontOBJ::CreateImportPart(const WString& Name) {
  m_Shell.SendString(Name);
  m_CurrentPart = m_Engine.Model_Part_Create_InSB(m_Model, 32);
  m_Shell.CheckEngineMessages();
  m_CurrentTriangle = -1;
}

void Importer_WavefrontOBJ::BuildImportedModel() {
  auto setShader = [&](int channel, const char16_t* name) {
    m_Shell.SendString(name);
    m_Engine.Model_Part_SetShader_ByName_InSB(m_Model, m_CurrentPart, channel);
    m_Shell.CheckEngineMessages();
  };
  for (const ImportFace& face : m_Faces) {
    if (!face.Material.empty()) {
      CreateImportPart(face.Material);
      const int m = FindMaterial(face.Material);
      if (m >= 0) {
        const ImportMaterial& material = m_Materials[size_t(m)];
        if (material.Name == u"(NULL)") {
          m_CurrentColor = kStartColor;
          setShader(0, u"M_Multiply_0Tex");
        } else {
          m_CurrentColor = material.Color;
          if (material.TextureName.empty()) {
            setShader(0, u"M_Multiply_0Tex");
          } else {
            m_Shell.SendString(material.TextureName);
            m_Engine.Model_Part_SetTexture_ByName_InSB(m_Model, m_CurrentPart, 0);
            m_Shell.CheckEngineMessages();
            setShader(0, u"M_Multiply_1Tex");
          }
        }
        setShader(1, u"M_Shadow_Solid");
      }
    }
    if (m_CurrentPart == -1) CreateImportPart(u"NoMaterial");
    m_CurrentTriangle = m_Engine.Model_Part_InsertTriangle(m_Model, m_CurrentPart);
    for (int j = 0; j < 3; ++j) {
      const FaceCorner& c = face.Corner[j];
      m_Engine.Model_Part_Vertice_SetColor(m_Model, m_CurrentPart, m_CurrentTriangle, j, m_CurrentColor.X,
                                           m_CurrentColor.Y, m_CurrentColor.Z, 1);
      if (c.PositionIndex >= 1 && size_t(c.PositionIndex) <= m_Positions.size()) {
        const Vector3& p = m_Positions[size_t(c.PositionIndex) - 1];
        m_Engine.Model_Part_Vertice_SetPos(m_Model, m_CurrentPart, m_CurrentTriangle, j, p.X, p.Y, p.Z);
      }
      if (c.TexCoordIndex >= 1 && size_t(c.TexCoordIndex) <= m_TexCoords.size()) {
        const Vector2& t = m_TexCoords[size_t(c.TexCoordIndex) - 1];
        m_Engine.Model_Part_Vertice_SetTexCoord(m_Model, m_CurrentPart, m_CurrentTriangle, j, t.X, t.Y, 0, 0);
      }
      if (c.NormalIndex >= 1 && size_t(c.NormalIndex) <= m_Normals.size()) {
        const Vector3& n = m_Normals[size_t(c.NormalIndex) - 1];
        m_Engine.Model_Part_Vertice_SetNormal(m_Model, m_CurrentPart, m_CurrentTriangle, j, n.X, n.Y, n.Z);
      }
    }
  }
}
