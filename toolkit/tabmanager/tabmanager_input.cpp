// The tab manager's mouse loops: a click on an item, the reorder drag and a
// held navigate button. Each loop holds a reference on its item, stops when
// the item leaves the collection or the window loses the capture, and ends
// on WM_QUIT, which it posts again for the outer loop.
#include <cstdint>

#include "platform/base/clock.h"
#include "platform/window/captureloop.h"
#include "platform/window/winuser.h"
#include "toolkit/common/refptr.h"
#include "toolkit/tabmanager/tabmanager.h"

namespace {

CPoint MessagePoint(const MSG& msg) { return CPoint(GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)); }

CPoint CursorIn(HWND hWnd) {
  POINT pt = {0, 0};
  ::GetCursorPos(&pt);
  if (hWnd) ::ScreenToClient(hWnd, &pt);
  return CPoint(pt);
}

// How a tracking loop ended.
enum class TrackEnd { Release, Cancel, ItemGone };

// What ends a click or a reorder drag without effect, besides Escape: the
// capture taken away (the message goes on to the window first), the mode
// cancelled, the right button.
bool IsCancelOfTrack(MSG& msg) {
  if (msg.message == WM_CAPTURECHANGED) {
    ::DispatchMessageW(&msg);
    return true;
  }
  return msg.message == WM_CANCELMODE || msg.message == WM_RBUTTONDOWN;
}

}  // namespace

BOOL CTKTabManager::PerformClick(HWND hWnd, CPoint pt, BOOL bButtonsOnly) {
  if (CTKTabManagerNavigateButton* pButton = HitTestNavigateButton(pt, FALSE)) {
    pButton->PerformClick(hWnd, pt);
    return TRUE;
  }
  if (bButtonsOnly) return FALSE;
  CTKTabManagerItem* pItem = HitTest(pt);
  if (!pItem || !OnBeforeItemClick(pItem)) return FALSE;
  if (IsAllowReorder())
    TrackReorder(hWnd, pt, pItem);
  else if (m_metrics.bSelectOnButtonDown)
    OnItemClick(pItem);
  else
    TrackClick(hWnd, pt, pItem);
  return TRUE;
}

void CTKTabManager::TrackClick(HWND hWnd, CPoint pt, CTKTabManagerItem* pItem) {
  const CTKRefPtr<CTKTabManagerItem> hold(pItem);
  const BOOL bHot = m_metrics.bHotTracking;
  if (bHot) m_pHighlighted = pItem;
  m_pPressed = pItem;
  Reposition();
  pv::CaptureLoop loop(hWnd, pv::CaptureRules{.check = pv::CaptureCheck::BeforeEachMessage});
  BOOL bInside = pItem->GetRect().PtInRect(pt);
  auto follow = [&](const MSG& msg) {
    const BOOL bNow = pItem->GetRect().PtInRect(MessagePoint(msg));
    if (bHot && bNow != bInside) {
      m_pHighlighted = bNow ? pItem : nullptr;
      RedrawItem(pItem, FALSE);
    }
    bInside = bNow;
  };
  TrackEnd end = TrackEnd::Cancel;
  const pv::CaptureEnd ended = loop.Run([&](MSG& msg) {
    if (msg.message == WM_MOUSEMOVE) {
      follow(msg);
      return pv::CaptureStep::Swallow;
    }
    if (IsCancelOfTrack(msg)) return pv::CaptureStep::Stop;
    if (msg.message == WM_KEYDOWN) return pv::CaptureStep::Swallow;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
    if (Contains(pItem)) return pv::CaptureStep::Swallow;
    end = TrackEnd::ItemGone;
    return pv::CaptureStep::Stop;
  });
  if (ended == pv::CaptureEnd::ButtonUp) {
    follow(loop.LastMessage());
    end = TrackEnd::Release;
  }
  loop.ReleaseCapture();
  m_pPressed = nullptr;
  PerformMouseMove(hWnd, CursorIn(hWnd));
  RedrawControl(nullptr, FALSE);
  if (end == TrackEnd::Release && bInside && Contains(pItem)) OnItemClick(pItem);
}

void CTKTabManager::TrackReorder(HWND hWnd, CPoint, CTKTabManagerItem* pItem) {
  const CTKRefPtr<CTKTabManagerItem> hold(pItem);
  CTKTabManagerItem* pSelected = m_pSelected;
  const CTKRefPtr<CTKTabManagerItem> holdSelected(pSelected);
  m_pSelected = pItem;
  if (m_metrics.bHotTracking) m_pHighlighted = pItem;
  Reposition();

  const int nCount = GetItemCount();
  CArray<CRect, const CRect&> rects;
  for (int i = 0; i < nCount; ++i) rects.Add(m_arrItems[static_cast<size_t>(i)]->GetRect());
  const int nOldIndex = pItem->GetIndex();

  pv::CaptureLoop loop(hWnd, pv::CaptureRules{.check = pv::CaptureCheck::BeforeEachMessage});
  TrackEnd end = TrackEnd::Cancel;
  const pv::CaptureEnd ended = loop.Run([&](MSG& msg) {
    if (IsCancelOfTrack(msg)) return pv::CaptureStep::Stop;
    if (msg.message == WM_KEYDOWN) return pv::CaptureStep::Swallow;
    if (msg.message == WM_MOUSEMOVE) {
      const CPoint ptMove = MessagePoint(msg);
      // The snapshot is of the items when the drag began; the collection
      // may have shrunk since.
      const int nLimit = static_cast<int>(rects.GetSize()) < GetItemCount() ? static_cast<int>(rects.GetSize())
                                                                             : GetItemCount();
      for (int i = 0; i < nLimit; ++i) {
        if (i == pItem->GetIndex() || !rects[i].PtInRect(ptMove)) continue;
        while (pItem->GetIndex() != i && Contains(pItem)) {
          const int nFrom = pItem->GetIndex();
          const int nTo = nFrom < i ? nFrom + 1 : nFrom - 1;
          CTKTabManagerItem* pOther = m_arrItems[static_cast<size_t>(nTo)].Get();
          m_arrItems[static_cast<size_t>(nTo)].Swap(m_arrItems[static_cast<size_t>(nFrom)]);
          OnItemsChanged();
          OnSwapItems(pItem, pOther);
        }
        break;
      }
    } else {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    if (Contains(pItem)) return pv::CaptureStep::Swallow;
    end = TrackEnd::ItemGone;
    return pv::CaptureStep::Stop;
  });
  if (ended == pv::CaptureEnd::ButtonUp) end = TrackEnd::Release;
  loop.ReleaseCapture();
  PerformMouseMove(hWnd, CursorIn(hWnd));
  if (end == TrackEnd::ItemGone) {
    // The dragged item went: keep a selection that is still ours.
    if (!Contains(m_pSelected)) m_pSelected = Contains(pSelected) ? pSelected : nullptr;
    if (!m_pSelected) SetCurSel(0);
    Reposition();
    return;
  }
  m_pSelected = Contains(pSelected) ? pSelected : nullptr;
  OnItemClick(pItem);
  if (Contains(pItem) && pItem->GetIndex() != nOldIndex) OnItemMoved(pItem, nOldIndex, pItem->GetIndex());
}

void CTKTabManagerNavigateButton::PerformClick(HWND hWnd, CPoint pt) {
  if (::GetCapture() || !m_bEnabled) return;
  // A handler may delete an item and with it this button: after every
  // dispatched message only locals are used until the item is known alive.
  CTKTabManager* pManager = m_pManager;
  CTKTabManagerItem* pItem = m_pItem;
  const CTKRefPtr<CTKTabManagerItem> hold(pItem);
  auto alive = [&] { return !pItem || pManager->Contains(pItem); };

  pv::CaptureLoop loop(hWnd, pv::CaptureRules{.check = pv::CaptureCheck::BeforeEachMessage});
  // The first step comes with the press, then one every 20 ms while held.
  constexpr std::uint64_t kRepeatMs = 20;
  std::uint64_t nextStep = pv::Clock::TickCount64();
  BOOL bInside = m_rcButton.PtInRect(pt);
  m_bPressed = bInside;
  pManager->RedrawControl(&m_rcButton, TRUE);
  const BOOL bRepeats = IsRepeating();
  BOOL bGone = FALSE;
  // The item went: giving up the capture ends the loop.
  auto checkAlive = [&] {
    if (alive()) return true;
    bGone = TRUE;
    loop.ReleaseCapture();
    return false;
  };
  // A click scrolls one step at once; holding repeats every 20 ms.
  if (bRepeats) {
    nextStep += kRepeatMs;
    OnExecute(TRUE);
    checkAlive();
  }
  // Input comes first (the loop idles only on an empty queue), so that a
  // release ends the press before a step falls due; meanwhile the steps
  // fall due, and the loop sleeps to each.
  loop.SetIdle([&] {
    while (!bGone && bRepeats && m_bEnabled) {
      // The capture gone or a message waiting: back to the loop, which
      // ends or takes it.
      MSG peek;
      if (::GetCapture() != hWnd || ::PeekMessageW(&peek, nullptr, 0, 0, PM_NOREMOVE)) return true;
      const std::uint64_t now = pv::Clock::TickCount64();
      if (now >= nextStep) {
        nextStep += kRepeatMs;
        OnExecute(TRUE);
        if (!checkAlive()) return true;
        continue;
      }
      const DWORD nWait = static_cast<DWORD>(nextStep - now);
      if (pv::Clock::IsFake())
        pv::Clock::Sleep(nWait);
      else
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, nWait, QS_ALLINPUT);
    }
    return bGone != FALSE;
  });
  auto follow = [&](const MSG& msg) {
    const BOOL bNow = m_rcButton.PtInRect(MessagePoint(msg));
    if (bNow == bInside) return;
    bInside = bNow;
    m_bPressed = bInside;
    pManager->RedrawControl(&m_rcButton, TRUE);
  };
  pv::CaptureEnd ended = pv::CaptureEnd::Lost;
  if (!bGone)
    ended = loop.Run([&](MSG& msg) {
      if (msg.message == WM_MOUSEMOVE) {
        follow(msg);
        return pv::CaptureStep::Swallow;
      }
      if (msg.message == WM_CAPTURECHANGED) {
        ::DispatchMessageW(&msg);
        checkAlive();
        return pv::CaptureStep::Stop;
      }
      if (msg.message == WM_CANCELMODE || msg.message == WM_RBUTTONDOWN) return pv::CaptureStep::Stop;
      if (msg.message == WM_KEYDOWN) return pv::CaptureStep::Swallow;
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
      return checkAlive() ? pv::CaptureStep::Swallow : pv::CaptureStep::Stop;
    });
  BOOL bClick = FALSE;
  if (ended == pv::CaptureEnd::ButtonUp) {
    follow(loop.LastMessage());
    bClick = bInside;
  }
  loop.ReleaseCapture();
  if (bGone) {
    pManager->RedrawControl(nullptr, FALSE);
    return;
  }
  m_bPressed = FALSE;
  pManager->PerformMouseMove(hWnd, CursorIn(hWnd));
  pManager->RedrawControl(nullptr, FALSE);
  if (bClick) OnExecute(FALSE);
}
