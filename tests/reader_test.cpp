#include "quor_ascii_image.h"
#include <gtest/gtest.h>
TEST(Smoke, Sample) {
    double v[12];
    for (double &x : v)
        x = -1;
    EXPECT_EQ(read_ascii_image(SAMPLE, 1, 1, 1, 2, 2, v), ASCII_IMAGE_OK);
    double want[12] = {1, 2, 3, 4, 10, 20, 30, 40, 100, 200, 300, -1};
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ(v[k], want[k]) << k;
}
