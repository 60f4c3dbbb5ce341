#include <gtest/gtest.h>
#include "ovk/filtersplusplus/filter_config_enums.h"

using namespace ovk::filtersplusplus;

TEST(ModelConfig, OrdersLexicographicallyOnTheFourParts)
{
    ModelConfig a(Passband::LowPass, Slope::Slope24), b(Passband::LowPass, Slope::Slope12);
    EXPECT_TRUE(b < a);
    EXPECT_FALSE(a < b);
    EXPECT_EQ(ModelConfig(), ModelConfig(Passband::Unsupported));
}

TEST(ModelConfig, HashPacksThePartsInto32Bits)
{
    ModelConfig c(Passband::HighPass, Slope::Slope12, DriveMode::Clean, FilterSubModel::FourStage);
    uint32_t expected = 8u | (18u << 7) | (18u << 18) | (99u << 25);
    EXPECT_EQ(ModelConfigHash{}(c), (size_t)expected);
}
