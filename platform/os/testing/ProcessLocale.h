// Runs a test under a C library locale, as a host that takes its locale from the environment
// does (Qt's application object sets it so at start), and gives the previous locale back.
#pragma once
#include <gtest/gtest.h>

#include <clocale>
#include <string>

class ProcessLocale {
 public:
  // The German locale's decimal separator is a comma: numbers that the C library formats or
  // reads under it differ from those of the "C" locale.
  static constexpr const char* kGerman = "de_DE.UTF-8";
  // The Turkish locale's upper case of 'i' is the dotted capital I, not 'I'.
  static constexpr const char* kTurkish = "tr_TR.UTF-8";

  explicit ProcessLocale(const char* name) : m_Previous(std::setlocale(LC_ALL, nullptr)) {
    m_Set = std::setlocale(LC_ALL, name) != nullptr;
    EXPECT_TRUE(m_Set) << name << " is not installed (scripts/install-deps.sh makes it)";
  }
  ~ProcessLocale() { std::setlocale(LC_ALL, m_Previous.c_str()); }
  ProcessLocale(const ProcessLocale&) = delete;
  ProcessLocale& operator=(const ProcessLocale&) = delete;
  bool Set() const { return m_Set; }

 private:
  std::string m_Previous;
  bool m_Set = false;
};
