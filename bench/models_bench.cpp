// Load and save of a 200,000-triangle model file, and tinyobjloader parsing the same mesh
// written as an OBJ file (positions, normals and texture coordinates, indexed as OBJ does).
// Then the save of real meshes (the OBJ test models of the assimp-testmodels package, skipped
// when it is not installed) against their load, the two alternating in short rounds.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/Alternate.h"
#include "engine/core/MessageQueue.h"
#include "engine/core/TextFunctions.h"
#include "engine/models/ModelFile.h"
#include "engine/models/ModelResourceLoader.h"
#include "engine/models/ModelStructs.h"
#include "engine/models/VQTReader.h"
#include "engine/models/VQTWriter.h"
#include "platform/os/WideText.h"

#if QUELM_HAVE_TINYOBJLOADER
#include <tiny_obj_loader.h>
#endif

namespace {

constexpr int kColumns = 500, kRows = 200;  // 2 triangles per cell: 200,000 triangles
constexpr int kTriangles = kColumns * kRows * 2;

class NoResources : public ModelResourceLoader {
 public:
  Texture_Struct* Texture_Load(const char16_t*, bool) override { return nullptr; }
  Shader_Struct* Shader_Load(const char16_t*, int, bool) override { return nullptr; }
  const char16_t* TextureFileName(const Texture_Struct*) override { return u""; }
  const char16_t* ShaderFileName(const Shader_Struct*) override { return u""; }
};

struct Grid {
  float Pos[3], Normal[3], UV[2];
};
// A wavy sheet: every grid point has its own position, normal and texture coordinate.
Grid GridPoint(int x, int y) {
  float u = float(x) / kColumns, v = float(y) / kRows;
  float h = 0.25f * std::sin(u * 31.0f) * std::cos(v * 17.0f);
  float nx = -0.25f * 31.0f * std::cos(u * 31.0f) * std::cos(v * 17.0f) / kColumns;
  float nz = 0.25f * 17.0f * std::sin(u * 31.0f) * std::sin(v * 17.0f) / kRows;
  float len = std::sqrt(nx * nx + 1 + nz * nz);
  return {{u * 50.0f, h, v * 20.0f}, {nx / len, 1 / len, nz / len}, {u, v}};
}

struct Files {
  std::filesystem::path Dir, Vqt, Obj;
  std::string VqtText;
  size_t ObjBytes = 0;
};

const Files& TheFiles() {
  static Files f = [] {
    Files out;
    out.Dir = std::filesystem::temp_directory_path() / "quelm_models_bench";
    std::filesystem::create_directories(out.Dir);
    out.Vqt = out.Dir / "Sheet.vqt";
    out.Obj = out.Dir / "Sheet.obj";
    MessageQueue queue;
    NoResources none;
    ModelClass model(&queue);
    int part = model.CreateNewPart(u"Sheet", kTriangles);
    const int corners[2][3][2] = {{{0, 0}, {1, 0}, {1, 1}}, {{0, 0}, {1, 1}, {0, 1}}};
    std::string obj = "o Sheet\n";
    char line[160];
    for (int y = 0; y <= kRows; ++y)
      for (int x = 0; x <= kColumns; ++x) {
        Grid g = GridPoint(x, y);
        std::snprintf(line, sizeof line, "v %f %f %f\nvn %f %f %f\nvt %f %f\n", g.Pos[0], g.Pos[1], g.Pos[2],
                      g.Normal[0], g.Normal[1], g.Normal[2], g.UV[0], g.UV[1]);
        obj += line;
      }
    for (int y = 0; y < kRows; ++y)
      for (int x = 0; x < kColumns; ++x)
        for (const auto& tri : corners) {
          int t = model.InsertTriangleToPart(part);
          obj += "f";
          for (int v = 0; v < 3; ++v) {
            int gx = x + tri[v][0], gy = y + tri[v][1];
            Grid g = GridPoint(gx, gy);
            model.Vertice_SetPos(part, t, v, g.Pos[0], g.Pos[1], g.Pos[2]);
            model.Vertice_SetNormal(part, t, v, g.Normal[0], g.Normal[1], g.Normal[2]);
            model.Vertice_SetTexCoord(part, t, v, g.UV[0], g.UV[1], 0, 0);
            int index = gy * (kColumns + 1) + gx + 1;
            std::snprintf(line, sizeof line, " %d/%d/%d", index, index, index);
            obj += line;
          }
          obj += "\n";
        }
    VQTWriter writer(&queue, &none);
    char* text = writer.FeedTextToGeneratorString(model);
    out.VqtText = text;
    delete[] text;
    SaveModelTextReplacing(FromUtf8(out.Vqt.string()).c_str(), out.VqtText.c_str());
    FILE* file = std::fopen(out.Obj.string().c_str(), "wb");
    std::fwrite(obj.data(), 1, obj.size(), file);
    std::fclose(file);
    out.ObjBytes = obj.size();
    return out;
  }();
  return f;
}

void Rates(benchmark::State& state, size_t bytes) {
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
  state.counters["triangles/s"] = benchmark::Counter(double(kTriangles), benchmark::Counter::kIsIterationInvariantRate);
}

// The whole load as Model_LoadFromFile_InSB does it: the file's bytes read, then parsed into
// a new model.
void BM_VQT_LoadFile(benchmark::State& state) {
  const Files& f = TheFiles();
  const WString path = FromUtf8(f.Vqt.string());
  for (auto _ : state) {
    MessageQueue queue;
    NoResources none;
    VQTReader reader(&queue, &none);
    ModelClass model(&queue);
    const ModelFileBytes file = LoadModelFileBytes(path.c_str());
    reader.Parser_AddModelDataFromFileBytes(&model, file.Bytes.data(), file.Size, path.c_str());
    if (model.GetTriangleCountFromPart(0) != kTriangles) state.SkipWithError("model not read whole");
  }
  Rates(state, f.VqtText.size());
}

// The parse alone, from the file's bytes already in memory.
void BM_VQT_Parse(benchmark::State& state) {
  const Files& f = TheFiles();
  const ModelFileBytes file = LoadModelFileBytes(FromUtf8(f.Vqt.string()).c_str());
  for (auto _ : state) {
    MessageQueue queue;
    NoResources none;
    VQTReader reader(&queue, &none);
    ModelClass model(&queue);
    reader.Parser_AddModelDataFromFileBytes(&model, file.Bytes.data(), file.Size, u"Sheet.vqt");
    benchmark::DoNotOptimize(model.m_Parts);
  }
  Rates(state, f.VqtText.size());
}

// The whole save as Model_SaveToFile_InSB does it: the file's bytes written to a new file as
// they are made, which then replaces the old one.
void BM_VQT_SaveFile(benchmark::State& state) {
  const Files& f = TheFiles();
  MessageQueue queue;
  NoResources none;
  VQTReader reader(&queue, &none);
  ModelClass model(&queue);
  const ModelFileBytes file = LoadModelFileBytes(FromUtf8(f.Vqt.string()).c_str());
  reader.Parser_AddModelDataFromFileBytes(&model, file.Bytes.data(), file.Size, u"Sheet.vqt");
  const WString out = FromUtf8((f.Dir / "Saved.vqt").string());
  for (auto _ : state) {
    VQTWriter writer(&queue, &none);
    if (SaveModelReplacing(out.c_str(), writer, model) != ModelSave::Saved) state.SkipWithError("not saved");
  }
  Rates(state, f.VqtText.size());
}

#if QUELM_HAVE_TINYOBJLOADER
void BM_TinyObj_LoadFile(benchmark::State& state) {
  const Files& f = TheFiles();
  for (auto _ : state) {
    tinyobj::ObjReader reader;
    tinyobj::ObjReaderConfig config;
    config.triangulate = false;
    if (!reader.ParseFromFile(f.Obj.string(), config)) state.SkipWithError("OBJ not read");
    benchmark::DoNotOptimize(reader.GetShapes().data());
  }
  Rates(state, f.ObjBytes);
}
BENCHMARK(BM_TinyObj_LoadFile)->Unit(benchmark::kMillisecond)->MinTime(2.0);
#endif

// A model from an OBJ file: one part, each face a fan of triangles, with the positions, texture
// coordinates and normals the corners name. False when the file cannot be read.
bool ReadObj(const std::filesystem::path& path, ModelClass& model) {
  std::ifstream in(path);
  if (!in) return false;
  std::vector<std::array<float, 3>> positions, normals, uvs;
  struct Corner {
    int v = 0, t = 0, n = 0;
  };
  std::vector<std::array<Corner, 3>> triangles;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string kind;
    words >> kind;
    std::array<float, 3> a{};
    if (kind == "v" || kind == "vn" || kind == "vt") {
      words >> a[0] >> a[1] >> a[2];
      (kind == "v" ? positions : kind == "vn" ? normals : uvs).push_back(a);
    } else if (kind == "f") {
      std::vector<Corner> face;
      for (std::string corner; words >> corner;) {
        Corner c;
        std::sscanf(corner.c_str(), "%d/%d/%d", &c.v, &c.t, &c.n);
        if (corner.find("//") != std::string::npos) std::sscanf(corner.c_str(), "%d//%d", &c.v, &c.n);
        face.push_back(c);
      }
      for (size_t k = 2; k < face.size(); ++k) triangles.push_back({face[0], face[k - 1], face[k]});
    }
  }
  if (triangles.empty()) return false;
  const int part = model.CreateNewPart(u"Mesh", int(triangles.size()));
  auto at = [](const std::vector<std::array<float, 3>>& list, int index) {
    const int i = index < 0 ? int(list.size()) + index : index - 1;
    return i >= 0 && i < int(list.size()) ? list[size_t(i)] : std::array<float, 3>{};
  };
  for (const auto& tri : triangles) {
    const int t = model.InsertTriangleToPart(part);
    for (int v = 0; v < 3; ++v) {
      const auto p = at(positions, tri[v].v), n = at(normals, tri[v].n), uv = at(uvs, tri[v].t);
      model.Vertice_SetPos(part, t, v, p[0], p[1], p[2]);
      model.Vertice_SetNormal(part, t, v, n[0], n[1], n[2]);
      model.Vertice_SetTexCoord(part, t, v, uv[0], uv[1], 0, 0);
    }
  }
  return true;
}

// The save of a real mesh as Model_SaveToFile_InSB does it (its file synced to the disk before
// it replaces the old one) against the load of the saved file as Model_LoadFromFile_InSB does
// it, alternating; cpu_ratio is the save's CPU time over the load's (engine_* are the save's
// figures, plain_* the load's).
void BM_VQT_SaveVsLoad_RealMesh(benchmark::State& state, const char* name) {
  const std::filesystem::path obj = std::filesystem::path("/usr/share/assimp/models/OBJ") / name;
  MessageQueue queue;
  NoResources none;
  ModelClass model(&queue);
  if (!ReadObj(obj, model)) {
    state.SkipWithError("the OBJ test models are not installed (Debian package assimp-testmodels)");
    return;
  }
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "quelm_models_bench";
  std::filesystem::create_directories(dir);
  const WString path = FromUtf8((dir / (std::string(name) + ".vqt")).string());
  const int triangles = model.GetTriangleCountFromPart(0);
  auto save = [&] {
    VQTWriter writer(&queue, &none);
    if (SaveModelReplacing(path.c_str(), writer, model) != ModelSave::Saved) state.SkipWithError("not saved");
  };
  auto load = [&] {
    VQTReader reader(&queue, &none);
    ModelClass loaded(&queue);
    const ModelFileBytes file = LoadModelFileBytes(path.c_str());
    reader.Parser_AddModelDataFromFileBytes(&loaded, file.Bytes.data(), file.Size, path.c_str());
    if (loaded.GetTriangleCountFromPart(0) != triangles) state.SkipWithError("model not read whole");
  };
  auto make = [&] {
    VQTWriter writer(&queue, &none);
    size_t size = 0;
    delete[] writer.FeedFileBytes(model, size);
    benchmark::DoNotOptimize(size);
  };
  save();
  // With state.range(0) == 1 only the text is made, in memory, without the file: what the save
  // costs beyond the load that is not its file's creation, write, sync and rename.
  if (state.range(0) == 1) bench::Alternate(state, 40, 5, make, load);
  else bench::Alternate(state, 40, 5, save, load);
  state.counters["triangles"] = triangles;
}
BENCHMARK_CAPTURE(BM_VQT_SaveVsLoad_RealMesh, WusonOBJ, "WusonOBJ.obj")->Arg(0)->Arg(1)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(BM_VQT_SaveVsLoad_RealMesh, spider, "spider.obj")->Arg(0)->Arg(1)->Iterations(1)->UseRealTime();

BENCHMARK(BM_VQT_LoadFile)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_VQT_Parse)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_VQT_SaveFile)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

// Large blocks stay in the heap and freed memory is kept, so repeated loads reuse their pages
// instead of paying a page fault for each one again (glibc's mmap and trim thresholds).
int main(int argc, char** argv) {
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  mallopt(M_TRIM_THRESHOLD, -1);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
