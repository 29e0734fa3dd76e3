// The editor's Wavefront OBJ importer: an OBJ file, with the MTL material files it names,
// becomes a new engine model built entirely through Model_ calls: a part for each run of faces
// that starts after a "usemtl" line, a triangle for each triangle of a face's fan, and per
// vertex a colour, a position and, where the file gives them, a texture coordinate and a normal.
// Its lists keep their room from one import to the next; what an import reads and the vertex
// colour start afresh each time.
#pragma once
#include <array>
#include <string_view>
#include <vector>

#include "hosts/engineshell/EngineShell.h"
#include "SDK_Tools/Vandrel/modules/Math.h"
#include "platform/os/MessageBox.h"
#include "platform/os/WideText.h"

// The OBJ file's 1-based indices of one corner; -1 where the corner names none.
struct FaceCorner {
  int PositionIndex = -1, TexCoordIndex = -1, NormalIndex = -1;
};

// One triangle in drawing order; Material names the part it starts, empty when it joins the
// part of the triangle before it.
struct ImportFace {
  WString Material;
  FaceCorner Corner[3];
};

struct ImportMaterial {
  WString Name;
  WString TextureName;  // from "map_Kd"; empty when none
  Vector3 Color;        // from "Kd"; white when the material has no "Kd" line
};

// The vertex colour of faces before the first "usemtl", of the "(NULL)" material and of a
// material without "Kd": white (the alpha is always 1).
inline constexpr Vector3 kStartColor{1, 1, 1};

// The titles of the importer's boxes about the files' lines, and their style (OK, the critical
// icon). A material file that cannot be read is told of as the editor's reads tell of it.
inline constexpr const char16_t* kOBJErrorTitle = u"Error in Wavefront OBJ file!";
inline constexpr const char16_t* kMTLErrorTitle = u"Error in Wavefront MTL file!";
inline constexpr unsigned kLineBoxStyle = MB_OK | MB_ICONERROR;

class Importer_WavefrontOBJ {
 public:
  Importer_WavefrontOBJ(QUELMFacade& engine, EngineShell& shell) : m_Engine(engine), m_Shell(shell) {}

  void InitImporter();
  // The new model's reference, or 0 when the file could not be read or has no faces (a box says
  // so; no model is made): ReadOBJ, then BuildOBJModel.
  int ImportOBJ(const WString& FileName);
  // Reads the file and its material files line by line as they are read (ReadFileLines),
  // showing the complaints about their lines: true when it holds faces, a model for
  // BuildOBJModel to make. No engine call. A file that cannot be read, or whose import the
  // process has no room for, is told of as an unreadable file ("An error occured while
  // reading " and its name) and gives nothing, its lines' complaints left unshown. Otherwise the
  // complaints of the import come together at its end: one box for the OBJ lines, one for the
  // MTL lines and one for the material files that could not be read.
  bool ReadOBJ(const WString& FileName);
  // The model of what ReadOBJ read last, or 0 when it read no faces or the engine made no model
  // (or the process had no room to build it: then the box of an unreadable file).
  int BuildOBJModel();
  void LoadMTL(const WString& FileName);
  // One line as a file gives it: trimmed of blanks, then parsed.
  void TakeOBJLine(std::u16string_view Line);
  void TakeMTLLine(std::u16string_view Line);
  void ParseOBJLine(std::u16string_view Line);
  void ParseMTLLine(std::u16string_view Line);
  FaceCorner ParseFaceCorner(std::u16string_view Token);
  int FindMaterial(const WString& Name) const;
  void CreateImportPart(const WString& Name);
  void BuildImportedModel();

  // False when an OBJ line of the last import had fewer tokens than its keyword needs (a file cut
  // off inside a line, a face of fewer than three corners): the line was carried out with what it
  // had, so the model may lack what the file meant. Tokens beyond those a keyword takes are
  // ignored and leave the import whole; so do the lines of material files, which name media.
  bool LastImportWhole() const { return m_Whole; }

  // What the file gave so far, for the callers that check it.
  const std::vector<Vector3>& Positions() const { return m_Positions; }
  const std::vector<ImportFace>& Faces() const { return m_Faces; }
  int MaterialCount() const { return m_MaterialCount; }
  const ImportMaterial& Material(int index) const { return m_Materials[size_t(index)]; }

 private:
  void AddMaterial(const WString& Name);
  // The blank-separated tokens of one line, made where the line is handled and gone with it: the
  // first few are views into the line, the rest only counted, so that a line of millions of
  // tokens costs no more than the line itself. An "f" line walks all of its tokens itself.
  class LineTokens {
   public:
    explicit LineTokens(std::u16string_view Line);
    // Token i (0 the keyword); an empty text beyond the line's tokens or those held.
    std::u16string_view operator[](size_t i) const { return i < m_Held ? m_Tokens[i] : std::u16string_view(); }
    size_t Count() const { return m_Count; }

   private:
    std::array<std::u16string_view, 4> m_Tokens;  // as many as the keywords but "f" read
    size_t m_Held = 0;
    size_t m_Count = 0;
  };
  // Whether the line has the needed number of tokens (exactly that many, or at least that many);
  // a wrong count is complained about under title.
  bool CountFits(const LineTokens& tokens, size_t needed, bool exact, const char16_t* title, const char16_t* message);
  // Keeps a complaint for the box of its title (of the style the title's first complaint gives),
  // or shows it at once when nothing gathers them.
  void Complain(const char16_t* title, const WString& text, unsigned style = kLineBoxStyle);
  // Runs work with the complaints gathered. The work answers whether the import goes on: the
  // OBJ reading answers false when its file could not be read, the MTL reading always true (an
  // MTL file it cannot read is one more complaint). The outermost gathering shows the complaints
  // when its work is done, and drops them when the work answered false or a throw ended it (the
  // import broke off, and the next shows only its own). The work's answer.
  template <class Work>
  bool Gathered(Work work);
  class GatheringScope;
  void ShowComplaints();
  // Ends an import that could not be done (its file unreadable, or no room for what it makes) as
  // that of an unreadable file: its lists give back their room, and the box of such a file says so.
  void ImportFailed();

  QUELMFacade& m_Engine;
  EngineShell& m_Shell;
  std::vector<Vector3> m_Positions;
  std::vector<Vector2> m_TexCoords;
  std::vector<Vector3> m_Normals;
  std::vector<ImportFace> m_Faces;
  std::vector<ImportMaterial> m_Materials;  // slots beyond the count are reused
  int m_MaterialCount = 0;
  WString m_FileName;  // of the import
  int m_Model = 0;
  WString m_CurrentMaterial;
  int m_CurrentPart = -1;
  int m_CurrentTriangle = -1;
  Vector3 m_CurrentColor = kStartColor;
  bool m_Whole = true;
  int m_Gathering = 0;  // how many gatherings are running
  // The complaints gathered, one box per title in the order of the first of each.
  struct ComplaintBox {
    const char16_t* Title;
    unsigned Style;
    GatheredMessages Texts;
  };
  std::vector<ComplaintBox> m_Complaints;
};

