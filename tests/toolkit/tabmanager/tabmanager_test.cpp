#include <gtest/gtest.h>

#include "toolkit/tabmanager/tabmanager.h"
