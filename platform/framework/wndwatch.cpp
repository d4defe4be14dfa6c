// The objects watched, each with a token that lives as long as the object
// does.
#include "platform/framework/wndwatch.h"

#include <mutex>
#include <unordered_map>

namespace {

struct WatchedObjects {
  std::mutex lock;
  std::unordered_map<const CWnd*, std::shared_ptr<const bool>> tokens;
};

// Never destroyed: objects of static duration are destroyed after every
// other static, and tell it too.
WatchedObjects& Watched() {
  static auto* watched = new WatchedObjects;
  return *watched;
}

}  // namespace

CWndWatch::CWndWatch(const CWnd* pWnd) {
  if (!pWnd) return;
  WatchedObjects& watched = Watched();
  std::lock_guard<std::mutex> hold(watched.lock);
  std::shared_ptr<const bool>& token = watched.tokens[pWnd];
  if (!token) token = std::make_shared<const bool>(true);
  m_life = token;
}

void CWndWatch::ObjectGoing(const CWnd* pWnd) {
  WatchedObjects& watched = Watched();
  std::lock_guard<std::mutex> hold(watched.lock);
  if (!watched.tokens.empty()) watched.tokens.erase(pWnd);
}
