// Tests of the renderer through the control's interface: a control on a headless window of
// 101 x 51 pixels, started, with helpers for messages, the string buffer and the registers.
#pragma once
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/CQUELMCtrl.h"
#include "engine/core/DispatchMap.h"
#include "engine/core/testing/DispatchTestSupport.h"
#include "engine/core/Module.h"
#include "platform/gpu/Gpu.h"
#include "platform/os/Paths.h"
#include "platform/os/WideText.h"
#include "platform/os/Window.h"
#include "engine/core/testing/UtilTestSupport.h"

class RenderTest : public ::testing::Test {
 protected:
  using Id = quelm_dispatch::Id;

  void SetUp() override {
    m_Ctrl = new CQUELMCtrl(TheQUELMApp());
    m_Ctrl->SetWindow(&m_Window);
    ASSERT_EQ(1, Invoke(Id::Engine_Initiate).value.lVal);
    ASSERT_EQ(std::vector<std::string>{}, Messages());
  }
  void TearDown() override { m_Ctrl->Release(); }

  InvokeResult Invoke(Id id, std::initializer_list<VARIANT> args = {}) {
    return Call(m_Ctrl, static_cast<DISPID>(id), args);
  }
  int Int(Id id, std::initializer_list<VARIANT> args = {}) { return Invoke(id, args).value.lVal; }
  std::vector<std::string> Messages() { return Drain(m_Ctrl->Queue()); }
  void PutText(const std::string& text) {
    Invoke(Id::SetLengthOfStringBuffer, {VariantI4(static_cast<int>(text.size()))});
    for (size_t i = 0; i < text.size(); ++i)
      Invoke(Id::WriteToStringBuffer, {VariantI4(static_cast<int>(i + 1)), VariantI2(text[i])});
  }
  // X1, Y1, Z1, W1.
  std::array<float, 4> Register1() const {
    return {m_Ctrl->m_Registers[0], m_Ctrl->m_Registers[1], m_Ctrl->m_Registers[2], m_Ctrl->m_Registers[3]};
  }

  // The texture's texels as rows of T, read through a staging copy; empty when it cannot be.
  template <class T>
  std::vector<T> ReadTexels(gpu::Texture2D* texture, gpu::DXGI_FORMAT format, int w, int h) {
    gpu::D3D11_TEXTURE2D_DESC desc;
    desc.Width = uint32_t(w);
    desc.Height = uint32_t(h);
    desc.Format = format;
    desc.Usage = gpu::D3D11_USAGE_STAGING;
    desc.CPUAccessFlags = gpu::D3D11_CPU_ACCESS_READ;
    gpu::Texture2D* staging = nullptr;
    std::vector<T> out;
    if (!texture || gpu::FAILED(m_Ctrl->m_EngineCore.m_pd3dDevice->CreateTexture2D(&desc, nullptr, &staging))) return out;
    gpu::DeviceContext* context = m_Ctrl->m_EngineCore.m_pImmediateContext;
    context->CopyResource(staging, texture);
    gpu::D3D11_MAPPED_SUBRESOURCE mapped;
    if (gpu::SUCCEEDED(context->Map(staging, 0, gpu::D3D11_MAP_READ, 0, &mapped))) {
      out.resize(size_t(w) * size_t(h));
      for (int row = 0; row < h; ++row)
        std::memcpy(&out[size_t(row) * size_t(w)], static_cast<const char*>(mapped.pData) + size_t(row) * mapped.RowPitch,
                    sizeof(T) * size_t(w));
      context->Unmap(staging, 0);
    }
    staging->Release();
    return out;
  }

  HeadlessWindow m_Window{101, 51};
  CQUELMCtrl* m_Ctrl = nullptr;
};

// A started control whose current folder is a temporary folder of the test's own, where the test
// writes the shaders and files it loads; the folder goes with the test.
class FolderRenderTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    m_Dir = std::filesystem::temp_directory_path() /
            ("quelm_render_" + std::to_string(getpid()) + "_" + test->test_suite_name() + "_" + test->name());
    std::filesystem::remove_all(m_Dir);
    std::filesystem::create_directories(m_Dir);
    m_OldFolder = GetCurrentDirectoryW();
    SetCurrentDirectoryW(FromUtf8(m_Dir.string()).c_str());
  }
  void TearDown() override {
    SetCurrentDirectoryW(m_OldFolder.c_str());
    std::filesystem::remove_all(m_Dir);
    RenderTest::TearDown();
  }
  void WriteFile(const std::string& name, const std::string& text) { std::ofstream(m_Dir / name) << text; }

  std::filesystem::path m_Dir;
  WString m_OldFolder;
};

inline VARIANT F(float value) { return VariantR4(value); }
inline VARIANT I(int value) { return VariantI4(value); }
