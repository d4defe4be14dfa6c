#include "toolkit/report/reportsharedtext.h"

#include <iterator>
#include <mutex>
#include <string_view>
#include <unordered_map>

// One distinct text and the holders counted on it. The texts every item
// starts with (the empty one, "%s", a number's "%0.f") are pinned: never
// counted, never freed, and taken without the lock.
struct CTKReportSharedText::Node {
  CString text;
  std::size_t refs = 0;
  bool pinned = false;
};

namespace {

// The table of distinct texts, keyed by a view of each node's own text.
// Items are made and dropped on the window's thread, but nothing stops a
// program from building records elsewhere: the table is locked.
struct SharedTextTable {
  std::mutex lock;
  std::unordered_map<std::u16string_view, CTKReportSharedText::Node*> nodes;
  std::size_t copies = 0;  // nodes alive, pinned ones aside
};

SharedTextTable& Table() {
  static auto* table = new SharedTextTable;  // outlives every static holder
  return *table;
}

constexpr std::u16string_view kPinnedTexts[] = {u"", u"%s", u"%0.f"};

CTKReportSharedText::Node* PinnedNode(std::size_t index) {
  static CTKReportSharedText::Node* nodes[] = {
      new CTKReportSharedText::Node{CString(kPinnedTexts[0]), 0, true},
      new CTKReportSharedText::Node{CString(kPinnedTexts[1]), 0, true},
      new CTKReportSharedText::Node{CString(kPinnedTexts[2]), 0, true},
  };
  return nodes[index];
}

CTKReportSharedText::Node* EmptyNode() { return PinnedNode(0); }

CTKReportSharedText::Node* Acquire(std::u16string_view text) {
  for (std::size_t i = 0; i < std::size(kPinnedTexts); ++i)
    if (text == kPinnedTexts[i]) return PinnedNode(i);
  SharedTextTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  auto found = table.nodes.find(text);
  if (found != table.nodes.end()) {
    ++found->second->refs;
    return found->second;
  }
  auto* node = new CTKReportSharedText::Node{CString(text), 1};
  table.nodes.emplace(node->text.View(), node);
  ++table.copies;
  return node;
}

void AddRef(CTKReportSharedText::Node* node) {
  if (node->pinned) return;
  SharedTextTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  ++node->refs;
}

void Release(CTKReportSharedText::Node* node) {
  if (node->pinned) return;
  SharedTextTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  if (--node->refs > 0) return;
  table.nodes.erase(node->text.View());
  --table.copies;
  delete node;
}

}  // namespace

CTKReportSharedText::CTKReportSharedText() noexcept : m_pNode(EmptyNode()) {}
CTKReportSharedText::CTKReportSharedText(const CString& text) : m_pNode(Acquire(text.View())) {}
CTKReportSharedText::CTKReportSharedText(LPCTSTR text)
    : m_pNode(Acquire(text ? std::u16string_view(text) : std::u16string_view())) {}

CTKReportSharedText::CTKReportSharedText(const CTKReportSharedText& other) noexcept : m_pNode(other.m_pNode) {
  AddRef(m_pNode);
}

CTKReportSharedText& CTKReportSharedText::operator=(const CTKReportSharedText& other) noexcept {
  if (m_pNode != other.m_pNode) {
    AddRef(other.m_pNode);
    Release(m_pNode);
    m_pNode = other.m_pNode;
  }
  return *this;
}

CTKReportSharedText& CTKReportSharedText::operator=(const CString& text) {
  if (text.View() == m_pNode->text.View()) return *this;
  Node* node = Acquire(text.View());
  Release(m_pNode);
  m_pNode = node;
  return *this;
}

CTKReportSharedText& CTKReportSharedText::operator=(LPCTSTR text) {
  return *this = CString(text);
}

CTKReportSharedText::~CTKReportSharedText() { Release(m_pNode); }

const CString& CTKReportSharedText::Get() const noexcept { return m_pNode->text; }

std::size_t TKReportSharedTextCount() {
  SharedTextTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  return table.copies;
}
