#include "toolkit/themes/defaulttheme.h"
