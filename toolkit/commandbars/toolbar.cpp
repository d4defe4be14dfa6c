#include "toolkit/commandbars/toolbar.h"

CTKToolBar::CTKToolBar() = default;
CTKToolBar::~CTKToolBar() = default;
