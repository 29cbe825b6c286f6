#include <gtest/gtest.h>
#include "folium/folium.h"
TEST(Folium, Placeholder) { EXPECT_EQ(GetRenderResolution(), 150); }
