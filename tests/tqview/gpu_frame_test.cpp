/*
 * Checks two functions that turn plain values into what the graphics side needs: the block of
 * floats handed to the shaders and the text that refuses a picture upload. The block is compared
 * float by float at byte offsets, so moving a field fails here. Uploads are checked through a
 * table of sizes around the limit.
 */
#include "tqview/src/platform/gpu_frame.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(UniformBlock, LaysOutEveryFieldAtItsOffset) {
  LayerView view{0.5f, {0.25f, -0.75f}, gpu::kLookCrt};
  gpu::Grade grade{1.8f, true, {}, 40000};
  // Each matrix entry gets a different value, 1 for the first and so on, so two swapped entries
  // would be noticed. Twelve floats from byte 32 end at byte 80, where the next field starts.
  for (std::size_t i = 0; i < grade.matrix.size(); ++i) grade.matrix[i] = static_cast<float>(i + 1);
  const gpu::UniformBlock u = gpu::uniform_block(view, 640, 400, grade, 800);

  auto at = [&](std::size_t offset) {
    float v = 0;
    // Copying the bytes reads a float at a byte offset without relying on the block's element
    // type.
    std::memcpy(&v, reinterpret_cast<const char*>(u.data()) + offset, sizeof v);
    return v;
  };
  EXPECT_EQ(at(0), 0.5f);
  EXPECT_EQ(at(4), 3.0f);
  EXPECT_EQ(at(8), 1.8f);
  EXPECT_EQ(at(12), 1.0f);
  EXPECT_EQ(at(16), 0.25f);
  EXPECT_EQ(at(20), -0.75f);
  EXPECT_EQ(at(24), 640.0f);
  EXPECT_EQ(at(28), 400.0f);
  for (std::size_t i = 0; i < 12; ++i) EXPECT_EQ(at(32 + 4 * i), static_cast<float>(i + 1)) << i;
  EXPECT_EQ(at(80), 40000.0f);
  EXPECT_EQ(at(84), 800.0f);
  EXPECT_EQ(at(88), 0.0f);
  EXPECT_EQ(at(92), 0.0f);
}

// Element 3 is the float at byte 12, which the test above finds to be 1 when the fix is on.
TEST(UniformBlock, WritesZeroForTheColourFixWhenItIsOff) {
  const gpu::UniformBlock u = gpu::uniform_block({}, 1, 1, gpu::Grade{}, 1);
  EXPECT_EQ(u[3], 0.0f);
  EXPECT_EQ(u[1], 0.0f);
}

struct UploadCase {
  std::uint32_t width;
  std::uint32_t height;
  std::uint64_t bytes;
  const char* refusal;  // null: accepted
};

class UploadRefusal : public testing::TestWithParam<UploadCase> {};

TEST_P(UploadRefusal, AcceptsOnlyWholePicturesWithinTheDeviceLimit) {
  const UploadCase& c = GetParam();
  const auto refusal = gpu::upload_refusal(c.width, c.height, c.bytes, 8192);
  if (c.refusal == nullptr) {
    // The dereference is evaluated when the expectation fails, and then refusal does hold a text.
    EXPECT_FALSE(refusal.has_value()) << *refusal;
  } else {
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(*refusal, c.refusal);
  }
}

// A whole picture has width x height x 4 bytes: 4 x 4 x 4 = 64 passes, while 60 and 68 are one
// pixel short or over. The 8193 cases carry the right byte count, 32772, so the side alone refuses
// them. A side of 0 is refused although its 0 bytes agree.
INSTANTIATE_TEST_SUITE_P(
    Cases, UploadRefusal,
    testing::Values(UploadCase{4, 4, 64, nullptr}, UploadCase{8192, 1, 32768, nullptr},
                    UploadCase{4, 4, 60, "skipping upload: 4x4 (max 8192, 60 bytes)"},
                    UploadCase{4, 4, 68, "skipping upload: 4x4 (max 8192, 68 bytes)"},
                    UploadCase{0, 4, 0, "skipping upload: 0x4 (max 8192, 0 bytes)"},
                    UploadCase{4, 0, 0, "skipping upload: 4x0 (max 8192, 0 bytes)"},
                    UploadCase{8193, 1, 32772, "skipping upload: 8193x1 (max 8192, 32772 bytes)"},
                    UploadCase{1, 8193, 32772, "skipping upload: 1x8193 (max 8192, 32772 bytes)"}));

}  // namespace
