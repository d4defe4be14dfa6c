// Whether a window object still exists after a call that may have deleted
// it. A handler that calls out (the default handling moving the focus, a
// box, a modal loop, a message sent) can come back to an object that its
// owner deleted meanwhile: a floating frame whose main window closed while
// a box asked over it was up. A watch cannot be fooled by a new object at
// the same address or a new window with the same handle: the object's
// destructor ends what every watch of it sees.
#pragma once

#include <memory>

class CWnd;

class CWndWatch {
 public:
  explicit CWndWatch(const CWnd* pWnd);
  // True once the object's destruction began (and for none).
  bool Gone() const { return m_life.expired(); }

  // Called by CWnd's destructor: every watch of the object sees it gone.
  static void ObjectGoing(const CWnd* pWnd);

 private:
  std::weak_ptr<const bool> m_life;
};
