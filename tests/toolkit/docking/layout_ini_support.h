// A stored layout as the tests read and write it: the INI flavour of
// property exchange over a file in a temporary home, parsed into sections
// of keys so that a test can compare or change single values.
#pragma once

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "tests/support/temp_home.h"
#include "toolkit/common/propexchange_backends.h"
#include "toolkit/docking/dockingpanelayout.h"

namespace docktest {

// section name -> key -> value, sections named below the layout's own
// ("" is the layout's section, "Summary", "Pane-1" ...).
using IniSections = std::map<std::string, std::map<std::string, std::string>>;

class LayoutFile {
 public:
  LayoutFile() : m_path(m_home.File("layout.ini")) {}

  CTKPropExchangeIniFile* Open(BOOL loading) const {
    auto* px = new CTKPropExchangeIniFile(loading, nullptr, u"Layout");
    px->AssignFile(CString(std::u16string(m_path.begin(), m_path.end()).c_str()));
    return px;
  }
  BOOL Store(CTKDockingPaneLayout* pLayout) const {
    CTKPropExchangeSection px(Open(FALSE));
    return pLayout->DoPropExchange(px);
  }
  BOOL Load(CTKDockingPaneLayout* pLayout) const {
    CTKPropExchangeSection px(Open(TRUE));
    return pLayout->DoPropExchange(px);
  }
  IniSections Read() const {
    IniSections sections;
    std::ifstream in(m_path);
    std::string line, current;
    bool inLayout = false;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty()) continue;
      if (line.front() == '[') {
        std::string name = line.substr(1, line.size() - 2);
        inLayout = name == "Layout" || name.rfind("Layout\\", 0) == 0;
        current = name == "Layout" ? "" : name.substr(7);
        if (inLayout) sections[current];
        continue;
      }
      const size_t eq = line.find('=');
      if (inLayout && eq != std::string::npos) sections[current][line.substr(0, eq)] = line.substr(eq + 1);
    }
    return sections;
  }
  void Write(const IniSections& sections) const {
    std::ofstream out(m_path, std::ios::trunc);
    for (const auto& [name, keys] : sections) {
      out << "[" << (name.empty() ? std::string("Layout") : "Layout\\" + name) << "]\r\n";
      for (const auto& [key, value] : keys) out << key << "=" << value << "\r\n";
    }
  }

 private:
  pvtest::TempHome m_home;
  std::string m_path;
};

inline std::string Dump(const IniSections& sections) {
  std::ostringstream out;
  for (const auto& [name, keys] : sections) {
    out << "[" << name << "]";
    for (const auto& [key, value] : keys) out << " " << key << "=" << value;
    out << "\n";
  }
  return out.str();
}

}  // namespace docktest
