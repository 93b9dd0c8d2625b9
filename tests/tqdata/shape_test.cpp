#include "tqdata/src/shape.hpp"

#include <gtest/gtest.h>

#include <tuple>
#include <utility>

#include "tests/support/flex_writer.hpp"
#include "tests/support/shape_writer.hpp"

namespace {

using support::Compression;
using support::FramePicture;
using support::raw_frame;
using support::ShapeWriter;

std::string error_of(const DataResult<Shape>& r) { return r ? "ok" : r.error().message; }
std::string error_of(const DataResult<Frame>& r) { return r ? "ok" : r.error().message; }

// A picture that uses every kind of run: repeats, literals, gaps and
// transparent rows, with pixel value 0 drawn in places.
FramePicture busy_picture(std::uint32_t w, std::uint32_t h) {
  FramePicture p = FramePicture::blank(w, h);
  p.x_offset = -3;
  p.y_offset = 7;
  for (std::uint32_t y = 0; y < h; ++y) {
    if (y % 5 == 4) continue;  // a transparent row
    for (std::uint32_t x = 0; x < w; ++x) {
      if ((x + y) % 11 < 3) continue;
      p.set(x, y, static_cast<std::uint8_t>(x < w / 2 ? 7 : (x * 13 + y) % 256));
    }
  }
  // Wide pictures get gaps longer than one skip byte can cover.
  for (std::uint32_t y = 0; w > 600 && y < h; y += 3) {
    for (std::uint32_t x = 20; x < 620; ++x) p.clear(x, y);
  }
  return p;
}

// A frame whose every row's table value points at the same row bytes.
Bytes shared_row_frame(std::int16_t w, std::int16_t h, const Bytes& row) {
  bytes::Writer out;
  out.u16(0).i16(w).i16(h).i16(0).i16(0);
  const std::size_t data = 10 + 2 * static_cast<std::size_t>(h);
  for (std::size_t r = 0; r < static_cast<std::size_t>(h); ++r)
    out.u16(static_cast<std::uint16_t>(data - (10 + 2 * r)));
  out.bytes(row);
  return out.take();
}

// Skips across a whole row of any width, chained through empty runs.
Bytes skip_row(std::uint32_t w) {
  Bytes row;
  for (; w > 255; w -= 255) row.insert(row.end(), {255, 0});
  row.push_back(static_cast<std::uint8_t>(w));
  return row;
}

void expect_planes(const Frame& frame, const FramePicture& p) {
  EXPECT_EQ(frame.width, p.width);
  EXPECT_EQ(frame.height, p.height);
  EXPECT_EQ(frame.x_offset, p.x_offset);
  EXPECT_EQ(frame.y_offset, p.y_offset);
  EXPECT_EQ(frame.pixels, p.pixels);
  Bytes mask = p.mask;
  for (auto& m : mask) m = m != 0 ? 1 : 0;
  EXPECT_EQ(frame.mask, mask);
}

TEST(Shape, DecodesWhatTheEncoderWroteInBothCompressions) {
  for (const auto c : {Compression::Literal, Compression::Runs}) {
    for (const std::uint32_t w : {1u, 13u, 300u, 700u}) {
      const FramePicture p = busy_picture(w, 9);
      auto frame = shape::decode_frame(support::encode_frame(p, c), 0);
      ASSERT_TRUE(frame) << error_of(frame);
      expect_planes(*frame, p);
    }
  }
}

TEST(Shape, ParsesFramesInTableOrderWithEmptyEntries) {
  ShapeWriter writer;
  writer.add(busy_picture(20, 6), Compression::Runs);
  writer.add_empty();
  writer.add(busy_picture(5, 3), Compression::Literal);
  writer.add_repeat(0);
  auto shape = shape::parse(writer.build());
  ASSERT_TRUE(shape) << error_of(shape);
  ASSERT_EQ(shape->frames.size(), 4u);
  EXPECT_EQ(shape->frames[0].width, 20u);
  EXPECT_TRUE(shape->frames[1].empty());
  EXPECT_EQ(shape->frames[1].x_offset, 0);
  EXPECT_EQ(shape->frames[2].width, 5u);
  EXPECT_EQ(shape->frames[3].pixels, shape->frames[0].pixels);
}

TEST(Shape, ShapeLengthAndFrameTableLimits) {
  EXPECT_EQ(error_of(shape::parse(Bytes(5, 0))), "shape too short");
  auto none = shape::parse(Bytes(6, 0));
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->frames.empty());
  // Two frames announced; entry 0 fits in 13 bytes, entry 1 does not.
  Bytes two = {0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(error_of(shape::parse(two)), "frame table overrun");
  two.resize(18, 0);
  auto empties = shape::parse(two);
  ASSERT_TRUE(empties);
  EXPECT_EQ(empties->frames.size(), 2u);
}

TEST(Shape, FrameOffsetAtTheEndIsAnEmptyFrame) {
  ShapeWriter writer;
  writer.add(FramePicture::solid(2, 2, 9));
  Bytes bytes = writer.build();
  const std::size_t length = bytes.size();
  bytes[4] = 2;  // a second table entry pointing at the end; grows the table
  bytes.insert(bytes.begin() + 12, {0, 0, 0, 0, 0, 0});
  const std::size_t first = bytes[6] + 6;  // the frame moved 6 bytes on
  bytes[6] = static_cast<std::uint8_t>(first);
  bytes[12] = static_cast<std::uint8_t>(length + 6);
  auto shape = shape::parse(bytes);
  ASSERT_TRUE(shape) << error_of(shape);
  ASSERT_EQ(shape->frames.size(), 2u);
  EXPECT_EQ(shape->frames[0].width, 2u);
  EXPECT_TRUE(shape->frames[1].empty());
}

TEST(Shape, UnusableHeadersGiveEmptyFramesThatKeepTheirOffsets) {
  struct Case {
    std::uint16_t compression;
    std::int16_t width, height;
  };
  for (const Case c :
       {Case{2, 4, 4}, Case{1, 0, 4}, Case{0, 4, static_cast<std::int16_t>(0x8000)}}) {
    auto frame = shape::decode_frame(raw_frame(c.compression, c.width, c.height, {}, 5, -6), 0);
    ASSERT_TRUE(frame) << error_of(frame);
    EXPECT_TRUE(frame->empty());
    EXPECT_TRUE(frame->pixels.empty());
    EXPECT_EQ(frame->x_offset, 5);
    EXPECT_EQ(frame->y_offset, -6);
  }
}

TEST(Shape, RowTableValueMustReachPastTheTable) {
  Bytes frame = raw_frame(0, 1, 2, {Bytes{0, 1, 5}, Bytes{0, 1, 6}});
  // Row 0's data sits right after the table: value 2 * (h - 0) = 4.
  ASSERT_TRUE(shape::decode_frame(frame, 0));
  Bytes bad = frame;
  bad[10] = 3;  // 2 * (h - r) - 1
  EXPECT_EQ(error_of(shape::decode_frame(bad, 0)), "frame overrun");
}

TEST(Shape, MalformedFramesFailWithFrameOverrun) {
  const std::vector<std::pair<const char*, Bytes>> cases = {
      {"header cut short", Bytes{0, 0, 4, 0, 1, 0, 0, 0, 0}},
      {"row table cut short", raw_frame(0, 4, 3, {})},
      {"row without skip byte", raw_frame(0, 4, 1, {Bytes{}})},
      {"row without descriptor", raw_frame(0, 4, 1, {Bytes{1}})},
      {"literal cut short", raw_frame(0, 4, 1, {Bytes{0, 3, 1, 2}})},
      {"fill without value", raw_frame(1, 4, 1, {Bytes{0, 9}})},
      {"row never reaches the width", raw_frame(0, 4, 1, {Bytes{1, 1, 7}})},
      {"width above the limit", shared_row_frame(4097, 1, skip_row(4097))},
      {"height above the limit", shared_row_frame(1, 4097, skip_row(1))},
  };
  for (const auto& [name, bytes] : cases) {
    EXPECT_EQ(error_of(shape::decode_frame(bytes, 0)), "frame overrun") << name;
  }
}

TEST(Shape, RowEndsWhenTheColumnReachesTheWidth) {
  // Width 10: a skip of 255 ends the row at once; a skip of 8 and a literal of
  // 5 writes columns 8 and 9 but needs all 5 bytes.
  auto skipped = shape::decode_frame(raw_frame(0, 10, 1, {Bytes{255}}), 0);
  ASSERT_TRUE(skipped);
  EXPECT_EQ(skipped->mask, Bytes(10, 0));
  auto clipped = shape::decode_frame(raw_frame(0, 10, 1, {Bytes{8, 5, 1, 2, 3, 4, 5}}), 0);
  ASSERT_TRUE(clipped) << error_of(clipped);
  EXPECT_EQ(clipped->pixels, (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 1, 2}));
  EXPECT_EQ(clipped->mask, (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 1, 1}));
  EXPECT_EQ(error_of(shape::decode_frame(raw_frame(0, 10, 1, {Bytes{8, 5, 1, 2, 3, 4}}), 0)),
            "frame overrun");
}

TEST(Shape, FillOfZeroPixelsStillConsumesItsValueByte) {
  // Skip 0, fill of 0 (byte 1) with value 9, skip 0, fill of 2 (byte 5) value 4.
  auto frame = shape::decode_frame(raw_frame(1, 2, 1, {Bytes{0, 1, 9, 0, 5, 4}}), 0);
  ASSERT_TRUE(frame) << error_of(frame);
  EXPECT_EQ(frame->pixels, (Bytes{4, 4}));
}

TEST(Shape, DecodesAFrameAtAStartPositionInsideAChunk) {
  Bytes chunk = {0xAA, 0xBB};
  const Bytes frame = support::encode_frame(busy_picture(7, 4), Compression::Runs);
  chunk.insert(chunk.end(), frame.begin(), frame.end());
  auto decoded = shape::decode_frame(chunk, 2);
  ASSERT_TRUE(decoded) << error_of(decoded);
  expect_planes(*decoded, busy_picture(7, 4));
}

TEST(Shape, AcceptsFramesAtTheSizeLimit) {
  auto frame = shape::decode_frame(shared_row_frame(4096, 4096, skip_row(4096)), 0);
  ASSERT_TRUE(frame) << error_of(frame);
  EXPECT_EQ(frame->width, 4096u);
  EXPECT_EQ(frame->mask.size(), 4096u * 4096u);
}

TEST(Shape, LeavesFramesPastTheShapesCapEmptyAndListsThem) {
  // A 4096 x 4096 frame whose rows share one chain of skips: 32 MiB of planes
  // from 8 KiB. Two fit the budget of one shape; a third does not.
  ShapeWriter writer;
  writer.add_encoded(shared_row_frame(4096, 4096, skip_row(4096)));
  writer.add_repeat(0);
  auto fits = shape::parse(writer.build());
  ASSERT_TRUE(fits) << error_of(fits);
  EXPECT_EQ(fits->frames[1].width, 4096u);
  EXPECT_TRUE(fits->refused.empty());
  writer.add_repeat(0);
  auto past = shape::parse(writer.build());
  ASSERT_TRUE(past) << error_of(past);
  ASSERT_EQ(past->frames.size(), 3u);
  EXPECT_EQ(past->frames[1].width, 4096u);
  EXPECT_TRUE(past->frames[2].empty());
  EXPECT_TRUE(past->frames[2].pixels.empty());
  EXPECT_EQ(past->refused,
            (std::vector<shape::Refusal>{{2, shape::Limit::ShapePlanes, 4096, 4096}}));
}

TEST(Shape, LeavesFramesPastTheSideLimitEmptyAndDecodesTheRest) {
  // Sides up to 32,767 are valid; past 4,096 a frame is not decoded, but the
  // shape keeps its place in the frame list and its offsets.
  ShapeWriter writer;
  writer.add(busy_picture(5, 3), Compression::Literal);
  writer.add_encoded(raw_frame(0, 32767, 2, {Bytes{255}, Bytes{255}}, 9, -4));
  writer.add_encoded(shared_row_frame(1, 4097, skip_row(1)));
  writer.add(busy_picture(7, 4), Compression::Runs);
  auto parsed = shape::parse(writer.build());
  ASSERT_TRUE(parsed) << error_of(parsed);
  ASSERT_EQ(parsed->frames.size(), 4u);
  expect_planes(parsed->frames[0], busy_picture(5, 3));
  EXPECT_TRUE(parsed->frames[1].empty());
  EXPECT_EQ(parsed->frames[1].x_offset, 9);
  EXPECT_EQ(parsed->frames[1].y_offset, -4);
  EXPECT_TRUE(parsed->frames[2].empty());
  expect_planes(parsed->frames[3], busy_picture(7, 4));
  EXPECT_EQ(parsed->refused, (std::vector<shape::Refusal>{{1, shape::Limit::Side, 32767, 2},
                                                          {2, shape::Limit::Side, 1, 4097}}));
}

TEST(Shape, BoundsTheRowBytesWalkedForSharedRows) {
  // A narrow frame whose 4,000 rows all walk one chain of 4,000 empty runs:
  // 32 MB of walking from 24 KB; repeating the frame must not multiply it.
  Bytes row;
  for (int i = 0; i < 4000; ++i) row.insert(row.end(), {0, 0});
  row.push_back(1);
  ShapeWriter writer;
  writer.add_encoded(shared_row_frame(1, 4000, row));
  auto one = shape::parse(writer.build());
  ASSERT_TRUE(one);
  EXPECT_TRUE(one->refused.empty());
  for (int i = 0; i < 10; ++i) writer.add_repeat(0);
  auto many = shape::parse(writer.build());
  ASSERT_TRUE(many) << error_of(many);
  ASSERT_EQ(many->frames.size(), 11u);
  EXPECT_EQ(many->frames[0].height, 4000u);
  // About 32 MB a frame within 64 MiB: two walk, the rest are refused.
  ASSERT_EQ(many->refused.size(), 9u);
  for (const shape::Refusal& r : many->refused) {
    EXPECT_EQ(r.limit, shape::Limit::ShapeRows) << r.frame;
    EXPECT_EQ(r.height, 4000u) << r.frame;
    EXPECT_TRUE(many->frames[r.frame].empty()) << r.frame;
  }
  EXPECT_EQ(many->refused.front().frame, 2u);
}

TEST(Shape, ParsesWithinAGivenBudgetAndSpendsItAlsoWhenFailing) {
  ShapeWriter writer;
  writer.add(FramePicture::solid(4, 4, 9));  // 32 bytes of planes
  writer.add_repeat(0);
  shape::DecodeBudget roomy{64, 1 << 20};
  ASSERT_TRUE(shape::parse(writer.build(), roomy));
  EXPECT_EQ(roomy.plane_bytes, 0u);
  // A refused frame spends nothing and names the budget's limit.
  shape::DecodeBudget tight{40, 1 << 20, shape::Limit::ArchivePlanes};
  auto refused = shape::parse(writer.build(), tight);
  ASSERT_TRUE(refused) << error_of(refused);
  EXPECT_EQ(refused->refused,
            (std::vector<shape::Refusal>{{1, shape::Limit::ArchivePlanes, 4, 4}}));
  EXPECT_EQ(tight.plane_bytes, 8u);
  // A frame that breaks fails the shape; what was allocated stays spent.
  writer.add_encoded(raw_frame(0, 4, 1, {Bytes{0, 3, 1, 2}}));
  shape::DecodeBudget spent{100, 1 << 20};
  EXPECT_EQ(error_of(shape::parse(writer.build(), spent)), "frame overrun");
  EXPECT_EQ(spent.plane_bytes, 100u - 32 - 32 - 8);
}

}  // namespace

// The header reading gives the sizes that decoding gives (for a frame it
// refuses, the header's), and fails where decoding fails on the table and
// the headers.
TEST(ShapeFrameSizes, AgreeWithDecodingOnSoundAndBrokenHeaders) {
  const auto shape_of = [](std::initializer_list<Bytes> frames) {
    ShapeWriter writer;
    for (const Bytes& f : frames) writer.add_encoded(f);
    return writer;
  };
  ShapeWriter mixed;
  mixed.add(busy_picture(20, 6), Compression::Runs);
  mixed.add_empty();
  mixed.add(busy_picture(5, 3), Compression::Literal);
  mixed.add_repeat(0);
  mixed.add_encoded(raw_frame(2, 4, 4, {}, 5, -6));  // unusable compression: empty
  ShapeWriter huge = shape_of({shared_row_frame(4096, 4096, skip_row(4096))});
  huge.add_repeat(0);
  ShapeWriter too_much = huge;
  too_much.add_repeat(0);
  Bytes table_cut = {0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0};
  const Bytes cut_row = raw_frame(0, 4, 1, {Bytes{0, 3, 1, 2}});  // 3 pixels, 2 present
  ShapeWriter sound_then_cut;
  sound_then_cut.add(busy_picture(5, 3), Compression::Runs);
  sound_then_cut.add_encoded(cut_row);
  ShapeWriter fill_cut;  // the last frame's fill run without its value byte
  fill_cut.add(busy_picture(5, 3), Compression::Runs);
  fill_cut.add_encoded(raw_frame(1, 4, 1, {Bytes{0, 7}}));
  const std::vector<std::pair<const char*, Bytes>> cases = {
      {"sound frames, empty entries and repeats", mixed.build()},
      {"no frames", Bytes(6, 0)},
      {"shape too short", Bytes(5, 0)},
      {"frame table cut short", table_cut},
      {"header cut short", shape_of({Bytes{0, 0, 4, 0, 1, 0, 0, 0, 0}}).build()},
      {"row table cut short", shape_of({raw_frame(0, 4, 3, {})}).build()},
      {"width above the limit", shape_of({shared_row_frame(4097, 1, skip_row(4097))}).build()},
      {"two frames at the cap", huge.build()},
      {"planes past the cap", too_much.build()},
      {"a row cut short", shape_of({cut_row, cut_row}).build()},
      {"a sound frame, then a row cut short", sound_then_cut.build()},
      {"a fill run without its value", fill_cut.build()},
  };
  for (const auto& [name, bytes] : cases) {
    const auto decoded = shape::parse(bytes);
    const auto sizes = shape::read_frame_sizes(bytes);
    ASSERT_EQ(bool(sizes), bool(decoded)) << name;
    if (!decoded) {
      EXPECT_EQ(sizes.error().message, decoded.error().message) << name;
      continue;
    }
    ASSERT_EQ(sizes->size(), decoded->frames.size()) << name;
    for (std::size_t i = 0; i < sizes->size(); ++i) {
      // A refused frame is empty, but still has the size of its header.
      std::uint32_t width = decoded->frames[i].width;
      std::uint32_t height = decoded->frames[i].height;
      for (const shape::Refusal& r : decoded->refused) {
        if (r.frame == i) std::tie(width, height) = std::pair{r.width, r.height};
      }
      EXPECT_EQ((*sizes)[i].width, width) << name << " frame " << i;
      EXPECT_EQ((*sizes)[i].height, height) << name << " frame " << i;
      EXPECT_EQ((*sizes)[i].x_offset, decoded->frames[i].x_offset) << name << " frame " << i;
      EXPECT_EQ((*sizes)[i].y_offset, decoded->frames[i].y_offset) << name << " frame " << i;
    }
  }
}

TEST(ShapeFrameSizes, RowsThatDoNotDecodeLeaveTheShapeWithoutFrames) {
  // Two frames whose headers are sound; the last one's row runs past the
  // end of the shape.
  const Bytes frame = raw_frame(0, 4, 1, {Bytes{0, 3, 1, 2}});
  ShapeWriter writer;
  writer.add_encoded(frame);
  writer.add_encoded(frame);
  const Bytes shape = writer.build();
  EXPECT_EQ(error_of(shape::parse(shape)), "frame overrun");
  const auto sizes = shape::read_frame_sizes(shape);
  ASSERT_FALSE(sizes);
  EXPECT_EQ(sizes.error().message, "frame overrun");

  support::FlexWriter flex;
  flex.add(shape);
  const ShapeArchive archive = shape::new_archive(std::move(*flex::parse(flex.build())));
  EXPECT_TRUE(shape::frame_sizes(archive, 0).empty());
  EXPECT_TRUE(shape::get_shape(archive, 0)->frames.empty());
}
