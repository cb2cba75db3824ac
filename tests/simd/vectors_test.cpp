// SPDX-License-Identifier: MIT
// Every operation of the vector vocabulary, at every width the build has,
// against a model that works lane by lane on the vector's bytes in plain
// integers and floats. The kernels, the blur and the stretch are tested
// against their rules already, but a wrong shuffle there shows only as a
// mismatch at one width and one position; here it shows by name.
#include <gtest/gtest.h>

#include "KVRNimage/simd/path.h"

#if defined(KVRN_SIMD_128)

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "KVRNimage/frame/KVRNimage.h"
#include "KVRNimage/simd/vectors.h"
#include "tests/support/random.h"

namespace kvrn::test {
namespace {

using namespace kvrn::simd;

// A vector as its bytes, with typed access to its elements.
template <size_t N>
struct Bytes {
  // Zeroed at the start, and the models depend on it: lanes that a test leaves unset, as for
  // in_first_lane, load_one or a masked load, are expected to be 0.
  std::array<uint8_t, N> b{};

  // The index counts elements of T, not bytes: get<uint16_t>(3) reads bytes 6 and 7. Nothing
  // checks the range, so i must stay below N / sizeof(T). The copy avoids reading the bytes
  // through a pointer of another type.
  template <class T>
  T get(size_t i) const {
    T value;
    std::memcpy(&value, b.data() + i * sizeof(T), sizeof(T));
    return value;
  }
  // T is deduced from the argument, and its size decides both the offset and how much is written.
  // Callers therefore cast where the expression's own type would be wider than the element they
  // mean.
  template <class T>
  void set(size_t i, T value) {
    std::memcpy(b.data() + i * sizeof(T), &value, sizeof(T));
  }
  // Equality is of bytes, so a NaN equals the same NaN, while 0.0 and -0.0 differ.
  bool operator==(const Bytes&) const = default;
};

// GoogleTest finds this by argument lookup and uses it in failure messages. Words appear in lane
// order, lowest first; std::dec puts the stream back for whatever is printed next.
template <size_t N>
void PrintTo(const Bytes<N>& bytes, std::ostream* out) {
  for (size_t i = 0; i < N / 4; ++i) {
    *out << (i ? " " : "") << std::hex << bytes.template get<uint32_t>(i) << std::dec;
  }
}

template <class V>
Bytes<sizeof(V)> bytes_of(V v) {
  Bytes<sizeof(V)> bytes;
  std::memcpy(bytes.b.data(), &v, sizeof v);
  return bytes;
}
// The inverse of bytes_of. V appears only in the return type, so callers must name it, and the
// assertion refuses a vector of another width.
template <class V, size_t N>
V vector_of(const Bytes<N>& bytes) {
  static_assert(sizeof(V) == N);
  V v;
  std::memcpy(&v, bytes.b.data(), N);
  return v;
}

// Random bytes, with the values that find saturation and sign faults often.
template <size_t N>
Bytes<N> draw_bytes(Random& draw) {
  static constexpr uint32_t kEdges[] = {0,          1,          0x7F,       0x80,       0xFF,
                                        0x7FFF,     0x8000,     0xFFFF,     0x7FFFFFFF, 0x80000000,
                                        0xFFFFFFFF, 0x00FF00FF, 0xFF00FF00, 0x4F000000};
  Bytes<N> bytes;
  // Edge values are placed as whole 32-bit words: 0xFF, for example, gives one byte of 0xFF and
  // three of 0, which the 8-bit and 16-bit operations then see as separate elements.
  for (size_t i = 0; i < N / 4; ++i) {
    bytes.set(i, draw.chance(0.3) ? kEdges[draw.between(0, std::size(kEdges) - 1)] : draw.word());
  }
  return bytes;
}

// Lane-by-lane models of the operations that work on elements of type T.
template <class T, size_t N, class Rule>
Bytes<N> each(const Bytes<N>& a, const Bytes<N>& b, Rule rule) {
  Bytes<N> out;
  for (size_t i = 0; i < N / sizeof(T); ++i) {
    // Small operands are promoted to int before the rule runs. The cast to T cuts the result back,
    // which models wraparound (for bytes, 200 + 100 = 300 is kept as 44), and also makes set write
    // one element of the right size.
    out.set(i, T(rule(a.template get<T>(i), b.template get<T>(i))));
  }
  return out;
}

// The interleave of 128-bit lanes: in each, the low (or high) halves of a
// and b taken element by element, a's first.
template <class T, size_t N>
Bytes<N> interleave(const Bytes<N>& a, const Bytes<N>& b, bool high) {
  constexpr size_t per_lane = 16 / sizeof(T);
  Bytes<N> out;
  for (size_t lane = 0; lane < N / 16; ++lane) {
    // For 16-bit elements per_lane is 8, so the high half of lane 1 starts at 8 + 4 = 12. Output
    // elements 8 and 9 are then a's and b's element 12, and 10 and 11 their element 13.
    const size_t from = lane * per_lane + (high ? per_lane / 2 : 0);
    for (size_t k = 0; k < per_lane / 2; ++k) {
      out.set(lane * per_lane + 2 * k, a.template get<T>(from + k));
      out.set(lane * per_lane + 2 * k + 1, b.template get<T>(from + k));
    }
  }
  return out;
}

// Packs with saturation, in each 128-bit lane a's elements then b's.
template <class From, class To, size_t N>
Bytes<N> pack(const Bytes<N>& a, const Bytes<N>& b) {
  // Counts source elements. The results are half as wide, so a lane holds twice as many: with
  // 32-bit sources, lane 1 of the result takes a's elements 4 to 7 into 8 to 11 and b's into 12 to
  // 15.
  constexpr size_t per_lane = 16 / sizeof(From);
  auto saturate = [](From v) {
    const auto lo = std::numeric_limits<To>::min(), hi = std::numeric_limits<To>::max();
    // The limits of To are compared as From, which can hold them, so nothing is cut before the
    // comparison. From int16_t to uint8_t, -5 becomes 0 and 300 becomes 255.
    return To(v < From(lo) ? lo : v > From(hi) ? hi : v);
  };
  Bytes<N> out;
  for (size_t lane = 0; lane < N / 16; ++lane) {
    for (size_t k = 0; k < per_lane; ++k) {
      out.set(lane * 2 * per_lane + k, saturate(a.template get<From>(lane * per_lane + k)));
      out.set(lane * 2 * per_lane + per_lane + k,
              saturate(b.template get<From>(lane * per_lane + k)));
    }
  }
  return out;
}

// The 128-bit lane `lane` of a, as 16 bytes.
template <size_t N>
Bytes<16> lane_of(const Bytes<N>& a, size_t lane) {
  Bytes<16> out;
  std::memcpy(out.b.data(), a.b.data() + 16 * lane, 16);
  return out;
}
// Replaces 16 bytes in place and leaves the other lanes as they were, so a model can be put
// together lane by lane.
template <size_t N>
void set_lane(Bytes<N>& a, size_t lane, const Bytes<16>& value) {
  std::memcpy(a.b.data() + 16 * lane, value.b.data(), 16);
}

// The widths of the build, each run through `body`.
template <class Body>
void at_every_width(Body&& body) {
  // The body runs 300 times at each width. The seed depends only on the iteration number, and the
  // two traces name the width and the draw, so a failing case can be found again.
  widest_to_narrowest([&]<class V>() {
    SCOPED_TRACE(std::to_string(sizeof(V) * 8) + "-bit vectors");
    for (uint32_t i = 0; i < 300; ++i) {
      Random draw(seed_for(i));
      SCOPED_TRACE(draw_trace(draw));
      // V cannot be deduced from the argument draw, so the call operator has to be named to pass
      // it explicitly.
      body.template operator()<V>(draw);
    }
  });
}

TEST(Vectors, BitwiseAndArithmeticOperationsWorkOnEachElement) {
  at_every_width([]<class V>(Random& draw) {
    constexpr size_t N = sizeof(V);
    // a is drawn before b because declarators of one statement are evaluated in order, so a seed
    // gives the same pair again.
    const auto a = draw_bytes<N>(draw), b = draw_bytes<N>(draw);
    const V va = vector_of<V>(a), vb = vector_of<V>(b);
    using u8 = uint8_t;
    using u16 = uint16_t;
    using u32 = uint32_t;
    EXPECT_EQ(bytes_of(and_(va, vb)), each<u8>(a, b, [](u8 x, u8 y) { return x & y; }));
    EXPECT_EQ(bytes_of(or_(va, vb)), each<u8>(a, b, [](u8 x, u8 y) { return x | y; }));
    EXPECT_EQ(bytes_of(xor_(va, vb)), each<u8>(a, b, [](u8 x, u8 y) { return x ^ y; }));
    // The first operand is the inverted one: x = 0xF0 and y = 0xFF give 0x0F. Swapped operands
    // would give 0.
    EXPECT_EQ(bytes_of(andnot_(va, vb)), each<u8>(a, b, [](u8 x, u8 y) { return ~x & y; }));
    EXPECT_EQ(bytes_of(add8(va, vb)), each<u8>(a, b, [](u8 x, u8 y) { return x + y; }));
    EXPECT_EQ(bytes_of(add16(va, vb)), each<u16>(a, b, [](u16 x, u16 y) { return x + y; }));
    EXPECT_EQ(bytes_of(add32(va, vb)), each<u32>(a, b, [](u32 x, u32 y) { return x + y; }));
    EXPECT_EQ(bytes_of(sub32(va, vb)), each<u32>(a, b, [](u32 x, u32 y) { return x - y; }));
    // The factor is widened to uint32_t because two 16-bit values would be promoted to int, which
    // 0xFFFF * 0xFFFF overflows. That product is 0xFFFE0001, of which mullo16 keeps 0x0001 and
    // mulhi_u16 0xFFFE.
    EXPECT_EQ(bytes_of(mullo16(va, vb)),
              each<u16>(a, b, [](u16 x, u16 y) { return uint32_t(x) * y; }));
    EXPECT_EQ(bytes_of(mulhi_u16(va, vb)),
              each<u16>(a, b, [](u16 x, u16 y) { return (uint32_t(x) * y) >> 16; }));
    Bytes<N> madd;
    for (size_t i = 0; i < N / 4; ++i) {
      const auto product = [&](size_t k) {
        return int32_t(a.template get<int16_t>(k)) * b.template get<int16_t>(k);
      };
      // Added as unsigned because the sum can pass int32_t: four factors of -32768 give 2^30 +
      // 2^30 = 2^31, stored as 0x80000000.
      madd.set(i, uint32_t(product(2 * i)) + uint32_t(product(2 * i + 1)));
    }
    EXPECT_EQ(bytes_of(madd16(va, vb)), madd) << "madd16";
    // The shifts take one operand, so the rule ignores b. The model's elements are unsigned, so
    // right shifts bring in zeros, and no bit may move into a neighbouring element.
    EXPECT_EQ(bytes_of(slli16<3>(va)), each<u16>(a, b, [](u16 x, u16) { return x << 3; }));
    EXPECT_EQ(bytes_of(srli16<8>(va)), each<u16>(a, b, [](u16 x, u16) { return x >> 8; }));
    EXPECT_EQ(bytes_of(slli32<7>(va)), each<u32>(a, b, [](u32 x, u32) { return x << 7; }));
    EXPECT_EQ(bytes_of(srli32<16>(va)), each<u32>(a, b, [](u32 x, u32) { return x >> 16; }));
    EXPECT_EQ(bytes_of(cmpeq32(va, vb)),
              each<u32>(a, b, [](u32 x, u32 y) { return x == y ? ~0u : 0u; }));
    // Two random words are seldom equal, so comparing a vector with itself makes sure that the
    // all-ones answer is checked in every lane.
    EXPECT_EQ(bytes_of(cmpeq32(va, va)), each<u32>(a, a, [](u32, u32) { return ~0u; }));
    // The comparison is signed: 0x80000000 counts as the least value here, where an unsigned one
    // would put it above 0x7FFFFFFF.
    EXPECT_EQ(bytes_of(cmpgt32(va, vb)), each<u32>(a, b, [](u32 x, u32 y) {
                return int32_t(x) > int32_t(y) ? ~0u : 0u;
              }));
    unsigned top_bits = 0;
    // Bit i of the result is the sign bit of lane i, so lane 0 gives the lowest bit.
    for (size_t i = 0; i < N / 4; ++i) top_bits |= (a.template get<uint32_t>(i) >> 31) << i;
    EXPECT_EQ(movemask32(va), top_bits) << "movemask32";
    // The comparison supplies a mask whose lanes are all ones or all zeros. The blends take the
    // third operand where a lane is set and the second elsewhere.
    const V lanes = cmpgt32(va, vb);
    const auto chosen = bytes_of(lanes);
    Bytes<N> blended;
    for (size_t i = 0; i < N / 4; ++i) {
      blended.set(i, chosen.template get<uint32_t>(i) ? b.template get<uint32_t>(i)
                                                      : a.template get<uint32_t>(i));
    }
    EXPECT_EQ(bytes_of(blend32(lanes, va, vb)), blended) << "blend32";
    // The floats here are arbitrary bit patterns, NaNs among them, and must come through
    // unchanged, so the integer model serves for both blends.
    EXPECT_EQ(bytes_of(blendf(lanes, as_float(va), as_float(vb))), blended) << "blendf";
  });
}

TEST(Vectors, ShufflesAndPacksWorkWithinEach128BitLane) {
  at_every_width([]<class V>(Random& draw) {
    constexpr size_t N = sizeof(V);
    const auto a = draw_bytes<N>(draw), b = draw_bytes<N>(draw);
    const V va = vector_of<V>(a), vb = vector_of<V>(b);
    EXPECT_EQ(bytes_of(unpacklo8(va, vb)), (interleave<uint8_t>(a, b, false))) << "unpacklo8";
    EXPECT_EQ(bytes_of(unpackhi8(va, vb)), (interleave<uint8_t>(a, b, true))) << "unpackhi8";
    EXPECT_EQ(bytes_of(unpacklo16(va, vb)), (interleave<uint16_t>(a, b, false))) << "unpacklo16";
    EXPECT_EQ(bytes_of(unpackhi16(va, vb)), (interleave<uint16_t>(a, b, true))) << "unpackhi16";
    EXPECT_EQ(bytes_of(unpacklo32(va, vb)), (interleave<uint32_t>(a, b, false))) << "unpacklo32";
    EXPECT_EQ(bytes_of(unpackhi32(va, vb)), (interleave<uint32_t>(a, b, true))) << "unpackhi32";
    if constexpr (N == 16) {
      EXPECT_EQ(bytes_of(unpacklo64(va, vb)), (interleave<uint64_t>(a, b, false)))
          << "unpacklo64";
    }
    // The extra parentheses are needed because the macro would split its arguments at the comma
    // between the template arguments. The sources are read as signed: the word 0xFFFF is -1 and
    // packs to 0, while 0x7FFF packs to 255.
    EXPECT_EQ(bytes_of(packus16(va, vb)), (pack<int16_t, uint8_t>(a, b))) << "packus16";
    EXPECT_EQ(bytes_of(packs32(va, vb)), (pack<int32_t, int16_t>(a, b))) << "packs32";
    Bytes<N> straddled;
    // Each lane gets the upper 64 bits of a's lane followed by the lower 64 bits of b's. In lane
    // 1, elements 2 and 3 of the result are a's element 3 and b's element 2.
    for (size_t lane = 0; lane < N / 16; ++lane) {
      straddled.set(2 * lane, a.template get<uint64_t>(2 * lane + 1));
      straddled.set(2 * lane + 1, b.template get<uint64_t>(2 * lane));
    }
    EXPECT_EQ(bytes_of(straddle(va, vb)), straddled) << "straddle";
  });
}

TEST(Vectors, LaneCrossingOperationsMoveWhole128BitLanes) {
  at_every_width([]<class V>(Random& draw) {
    constexpr size_t N = sizeof(V), count = N / 16;
    const auto prev = draw_bytes<N>(draw), cur = draw_bytes<N>(draw), next = draw_bytes<N>(draw);
    const V vprev = vector_of<V>(prev), vcur = vector_of<V>(cur), vnext = vector_of<V>(next);
    Bytes<N> from_previous, from_next;
    // The vectors are treated as neighbours in one long run, shifted by one lane. With four lanes
    // the results are prev 3, cur 0, cur 1, cur 2 and cur 1, cur 2, cur 3, next 0. With one lane
    // they are simply prev and next.
    for (size_t lane = 0; lane < count; ++lane) {
      set_lane(from_previous, lane, lane == 0 ? lane_of(prev, count - 1) : lane_of(cur, lane - 1));
      set_lane(from_next, lane, lane + 1 == count ? lane_of(next, 0) : lane_of(cur, lane + 1));
    }
    EXPECT_EQ(bytes_of(lanes_from_previous(vprev, vcur)), from_previous) << "lanes_from_previous";
    EXPECT_EQ(bytes_of(lanes_from_next(vcur, vnext)), from_next) << "lanes_from_next";

    const auto one = lane_of(cur, 0);
    const V128 vone = vector_of<V128>(one);
    // first and last keep zeros outside the lane that is set, so the operations must clear the
    // other lanes and not leave them undefined. With 128-bit vectors the three models are the
    // same.
    Bytes<N> first, last, repeated;
    set_lane(first, 0, one);
    set_lane(last, count - 1, one);
    for (size_t lane = 0; lane < count; ++lane) set_lane(repeated, lane, one);
    EXPECT_EQ(bytes_of(in_first_lane<V>(vone)), first) << "in_first_lane";
    EXPECT_EQ(bytes_of(in_last_lane<V>(vone)), last) << "in_last_lane";
    EXPECT_EQ(bytes_of(repeat_lane<V>(vone)), repeated) << "repeat_lane";
    EXPECT_EQ(bytes_of(repeat_lanef<Float<V>>(as_float(vone))), repeated) << "repeat_lanef";
    EXPECT_EQ(bytes_of(last_lane(vcur)), lane_of(cur, count - 1)) << "last_lane";
  });
}

TEST(Vectors, LoadsStoresAndSplatsMoveEveryLane) {
  at_every_width([]<class V>(Random& draw) {
    constexpr size_t N = sizeof(V);
    // One word before and after, so that a load or store one lane off shows.
    std::array<uint32_t, N / 4 + 2> words{};
    for (uint32_t& w : words) w = draw.word();
    Bytes<N> inner;
    std::memcpy(inner.b.data(), words.data() + 1, N);
    // The address is one word into the array and is not known to be aligned beyond 4 bytes, so the
    // plain load and store must accept any pixel address.
    EXPECT_EQ(bytes_of(load<V>(words.data() + 1)), inner) << "load";
    // The mark all selects the whole vector, so the marked form must agree with the plain one.
    EXPECT_EQ(bytes_of(load<V>(words.data() + 1, all)), inner) << "load, all";
    const auto value = draw_bytes<N>(draw);
    // Starts as a copy of the random words, so that the two words around the stored vector have
    // known values to be compared with afterwards.
    auto stored = words;
    store(stored.data() + 1, vector_of<V>(value));
    EXPECT_EQ(stored.front(), words.front());
    EXPECT_EQ(stored.back(), words.back());
    EXPECT_EQ(std::memcmp(stored.data() + 1, value.b.data(), N), 0) << "store";
    // Aligned to 64 bytes, the size of a 512-bit vector, which suits the streamed store at each
    // width. finish_streams is called before the memory is read back.
    alignas(64) std::array<uint32_t, N / 4> streamed{};
    stream(streamed.data(), vector_of<V>(value));
    finish_streams();
    EXPECT_EQ(std::memcmp(streamed.data(), value.b.data(), N), 0) << "stream";

    const uint32_t word = draw.word();
    // The halves are drawn separately, so a splat that repeated one 32-bit half would not match.
    const uint64_t wide = uint64_t(draw.word()) << 32 | draw.word();
    Bytes<N> splat, splat_wide;
    for (size_t i = 0; i < N / 4; ++i) splat.set(i, word);
    for (size_t i = 0; i < N / 8; ++i) splat_wide.set(i, wide);
    EXPECT_EQ(bytes_of(splat32<V>(word)), splat) << "splat32";
    EXPECT_EQ(bytes_of(splat64<V>(wide)), splat_wide) << "splat64";
    EXPECT_EQ(bytes_of(zero<V>()), Bytes<N>{}) << "zero";
    const PXDATA pixel{.value = word};
    // Only lane 0 is set: load_one must read a single pixel and leave the other three lanes 0.
    Bytes<16> lowest;
    lowest.set(0, word);
    EXPECT_EQ(bytes_of(load_one(&pixel)), lowest) << "load_one";
    EXPECT_EQ(first_word(vector_of<V128>(lowest)), word) << "first_word";
  });
}

// Floats drawn from a wide range, with the values that find conversion and
// comparison faults: zeros of both signs, the ends of int, NaN.
template <size_t N>
Bytes<N> draw_floats(Random& draw) {
  // 2147483520 is the largest float below 2^31, and -2147483904 the next float below -2^31, so
  // both ends of int are approached from either side. 1e-40f is subnormal.
  static constexpr float kEdges[] = {0.0f,          -0.0f,         1.0f,         -1.0f,
                                     0.5f,          -0.5f,         2147483520.f, 2147483648.f,
                                     -2147483648.f, -2147483904.f, 1e-40f,       3.0e38f};
  Bytes<N> bytes;
  for (size_t i = 0; i < N / 4; ++i) {
    float v = draw.real(-70000.0f, 70000.0f);
    if (draw.chance(0.25)) v = kEdges[draw.between(0, std::size(kEdges) - 1)];
    // Comes last, so a NaN may replace an edge value as well as an ordinary one.
    if (draw.chance(0.03)) v = std::numeric_limits<float>::quiet_NaN();
    bytes.set(i, v);
  }
  return bytes;
}

// The conversion toward zero of the platform's vectors: out of int's range,
// and for NaN, the one value 0x80000000.
int32_t truncated(float v) {
  // Written as a negated range so that NaN, which fails both comparisons, takes this branch too;
  // the cast below is undefined for values int cannot hold. The lower bound is exclusive because
  // the next float above it is -2^31 itself, which fits. So 2147483520 converts as it is, and
  // 2147483648 gives the least int.
  if (!(v > -2147483904.0f && v < 2147483648.0f)) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

TEST(Vectors, FloatOperationsRoundEachLaneAsScalarFloatsDo) {
  at_every_width([]<class V>(Random& draw) {
    using F = Float<V>;
    constexpr size_t N = sizeof(V);
    const auto a = draw_floats<N>(draw), b = draw_floats<N>(draw);
    const F fa = vector_of<F>(a), fb = vector_of<F>(b);
    // The type the rule returns is the type stored, and it must be 4 bytes wide for index i to
    // mean lane i. float, int32_t and the unsigned masks of the comparisons all are.
    auto model = [&](auto rule) {
      Bytes<N> out;
      for (size_t i = 0; i < N / 4; ++i) {
        out.set(i, rule(a.template get<float>(i), b.template get<float>(i)));
      }
      return out;
    };
    // Compared as bits: a NaN in gives the same NaN out on both.
    EXPECT_EQ(bytes_of(addf(fa, fb)), model([](float x, float y) { return x + y; })) << "addf";
    EXPECT_EQ(bytes_of(subf(fa, fb)), model([](float x, float y) { return x - y; })) << "subf";
    EXPECT_EQ(bytes_of(mulf(fa, fb)), model([](float x, float y) { return x * y; })) << "mulf";
    EXPECT_EQ(bytes_of(divf(fa, fb)), model([](float x, float y) { return x / y; })) << "divf";
    EXPECT_EQ(bytes_of(truncate(fa)), model([](float x, float) { return truncated(x); }))
        << "truncate";
    // A NaN on either side makes both comparisons false and the lane 0. Zeros of opposite sign
    // count as equal, so they are told apart by less_equalf being true where lessf is not.
    EXPECT_EQ(bytes_of(lessf(fa, fb)), model([](float x, float y) { return x < y ? ~0u : 0u; }))
        << "lessf";
    EXPECT_EQ(bytes_of(less_equalf(fa, fb)),
              model([](float x, float y) { return x <= y ? ~0u : 0u; }))
        << "less_equalf";
    // Random integers often need more than a float's 24 significant bits, so this checks the
    // rounding as well: 0x7FFFFFFF becomes 2147483648.0f.
    const auto ints = draw_bytes<N>(draw);
    Bytes<N> converted;
    for (size_t i = 0; i < N / 4; ++i) converted.set(i, float(ints.template get<int32_t>(i)));
    EXPECT_EQ(bytes_of(to_float(vector_of<V>(ints))), converted) << "to_float";
    // as_int and as_float only change the type and keep the bits. A conversion of values would
    // fail here, since the expected result is the input's own bytes.
    EXPECT_EQ(bytes_of(as_int(fa)), a) << "as_int";
    EXPECT_EQ(bytes_of(as_float(vector_of<V>(a))), a) << "as_float";
    auto stored = std::array<float, N / 4>{};
    storef(stored.data(), fa);
    // Compared as memory, not as floats, because a NaN lane would never equal itself.
    EXPECT_EQ(std::memcmp(stored.data(), a.b.data(), N), 0) << "storef";
    EXPECT_EQ(bytes_of(loadf<F>(stored.data())), a) << "loadf";
    const float one = b.template get<float>(0);
    Bytes<N> splat;
    for (size_t i = 0; i < N / 4; ++i) splat.set(i, one);
    EXPECT_EQ(bytes_of(splatf<F>(one)), splat) << "splatf";
  });
}

TEST(Vectors, GathersReadTheIndexedPixels) {
  at_every_width([]<class V>(Random& draw) {
    constexpr size_t N = sizeof(V);
    std::vector<PXDATA> table(200);
    for (PXDATA& pixel : table) pixel.value = draw.word();
    // Indices relative to the middle of the table, negative ones included.
    const PXDATA* base = table.data() + 100;
    // Offsets from -100 to 99 reach table elements 0 to 199. The indices are signed: -1 read as
    // unsigned would point far outside the table.
    std::array<int32_t, N / 4> index{};
    Bytes<N> expected;
    for (size_t i = 0; i < N / 4; ++i) {
      index[i] = draw.between(-100, 99);
      expected.set(i, base[index[i]].value);
    }
    // The same indices are passed once as a vector and once as an array in memory, and both forms
    // must fetch the same pixels.
    EXPECT_EQ(bytes_of(gather32(base, load<V>(index.data()))), expected) << "gather32, vector";
    EXPECT_EQ(bytes_of(gather32<V>(base, index.data())), expected) << "gather32, table";
  });
}

// The lanes a selection marks, as booleans.
template <class V>
std::vector<bool> marked(Marks<V> marks) {
  // Bit i of lane_bits stands for lane i. Going through it lets the tests compare selections
  // without knowing how a build represents its marks.
  std::vector<bool> lanes_marked(lanes<V>);
  for (size_t i = 0; i < lanes<V>; ++i) lanes_marked[i] = (lane_bits(marks) >> i) & 1u;
  return lanes_marked;
}

TEST(Vectors, SelectionsMarkTheLanesWithABitSet) {
  at_every_width([]<class V>(Random& draw) {
    constexpr size_t N = sizeof(V);
    auto a = draw_bytes<N>(draw);
    // A random byte is seldom 0, so without this step nearly every lane would be marked. Clearing
    // the tested byte in about two lanes of five gives both outcomes.
    for (size_t i = 0; i < N / 4; ++i) {
      if (draw.chance(0.4)) a.set(i, a.template get<uint32_t>(i) & ~0x00FF0000u);
    }
    const auto b = draw_bytes<N>(draw);
    const V bits = splat32<V>(0x00FF0000u);
    const auto marks = test32(vector_of<V>(a), bits);
    std::vector<bool> expected(N / 4);
    Bytes<N> selected;
    for (size_t i = 0; i < N / 4; ++i) {
      // One set bit under the mask is enough to mark a lane: 0x00010000 marks it just as
      // 0x00FF0000 does. Bits outside the mask must not count.
      expected[i] = (a.template get<uint32_t>(i) & 0x00FF0000u) != 0;
      selected.set(i, expected[i] ? b.template get<uint32_t>(i) : a.template get<uint32_t>(i));
    }
    EXPECT_EQ(marked<V>(marks), expected) << "test32";
    EXPECT_EQ(none(marks), std::find(expected.begin(), expected.end(), true) == expected.end())
        << "none";
    // Combining with all must leave the marks as they were.
    EXPECT_EQ(marked<V>(both(marks, all)), expected) << "both, all";
    EXPECT_EQ(bytes_of(select(marks, vector_of<V>(a), vector_of<V>(b))), selected) << "select";
    // Both vectors' marks at once, for the mark bits above and for any word.
    for (const uint32_t mark_bits : {0x00FF0000u, draw.word()}) {
      // a's lanes take the low bits and b's follow from bit N / 4: with eight lanes, b's lane 2 is
      // bit 10. Two vectors of 16 lanes fill 32 bits.
      uint64_t pair = 0;
      for (size_t i = 0; i < N / 4; ++i) {
        pair |= uint64_t{(a.template get<uint32_t>(i) & mark_bits) != 0} << i;
        pair |= uint64_t{(b.template get<uint32_t>(i) & mark_bits) != 0} << (N / 4 + i);
      }
      EXPECT_EQ(marked_lanes(vector_of<V>(a), vector_of<V>(b), splat32<V>(mark_bits)), pair)
          << "marked_lanes of " << std::hex << mark_bits;
    }
  });
}

// Partial vectors: the first `count` lanes of a store, and through marks the
// marked lanes alone, are touched; the others keep what they held.
TEST(Vectors, PartialStoresWriteOnlyTheirLanes) {
  at_every_width([]<class V>(Random& draw) {
    constexpr size_t N = sizeof(V), n = N / 4;
    const auto value = draw_bytes<N>(draw);
    // Runs from 0, where nothing may be written, to one less than a full vector.
    const size_t count = size_t(draw.between(0, int(n) - 1));
    std::array<PXDATA, n> pixels{};
    for (PXDATA& p : pixels) p.value = draw.word();
    const auto before = pixels;
    store_first(pixels.data(), vector_of<V>(value), count);
    for (size_t i = 0; i < n; ++i) {
      EXPECT_EQ(pixels[i].value, i < count ? value.template get<uint32_t>(i) : before[i].value)
          << "store_first of " << count << ", lane " << i;
    }
    // The marks for the same count must select exactly the lanes that store_first wrote: for a
    // count of 3, lanes 0, 1 and 2.
    const Marks<V> first = first_lanes<V>(count);
    EXPECT_EQ(marked<V>(first), [&] {
      std::vector<bool> lanes_marked(n);
      for (size_t i = 0; i < count; ++i) lanes_marked[i] = true;
      return lanes_marked;
    }()) << "first_lanes";
    // Loads through marks read the marked lanes and give 0 elsewhere; stores
    // through marks write the marked lanes alone.
    const auto chooser = draw_bytes<N>(draw);
    // The sign bit of a random word decides each lane, so the marks are scattered and not a
    // leading run as in first.
    const Marks<V> marks = test32(vector_of<V>(chooser), splat32<V>(0x80000000u));
    const auto lanes_marked = marked<V>(marks);
    const auto first_marked = marked<V>(both(first, marks));
    for (size_t i = 0; i < n; ++i) {
      // both is an intersection: a lane below count still drops out if the second selection lacks
      // it.
      EXPECT_EQ(first_marked[i], i < count && lanes_marked[i]) << "both, lane " << i;
    }
    Bytes<N> loaded;
    // store_first has changed the leading lanes, so the pixels are put back before they serve as
    // the source of the masked load and as the expected background of the store after it.
    pixels = before;
    for (size_t i = 0; i < n; ++i) {
      if (lanes_marked[i]) loaded.set(i, before[i].value);
    }
    EXPECT_EQ(bytes_of(load<V>(pixels.data(), marks)), loaded) << "masked load";
    store(pixels.data(), vector_of<V>(value), marks);
    for (size_t i = 0; i < n; ++i) {
      EXPECT_EQ(pixels[i].value, lanes_marked[i] ? value.template get<uint32_t>(i)
                                                 : before[i].value)
          << "masked store, lane " << i;
    }
    // The same marks from their bits, and a store through the bits.
    const unsigned bits = lane_bits(marks);
    EXPECT_EQ(marked<V>(marks_of_bits<V>(bits)), lanes_marked) << "marks_of_bits";
    // Without this reset the masked store's result would still be in place, and a store_marked
    // that wrote nothing would pass.
    pixels = before;
    store_marked(pixels.data(), vector_of<V>(value), bits);
    for (size_t i = 0; i < n; ++i) {
      EXPECT_EQ(pixels[i].value, lanes_marked[i] ? value.template get<uint32_t>(i)
                                                 : before[i].value)
          << "store_marked, lane " << i;
    }
  });
}

// The walks: every pixel of a run is visited once, in whole vectors and, with
// AVX-512, one partial vector at an end, from any address.
TEST(Vectors, WalksVisitEveryPixelOnce) {
  widest_to_narrowest([]<class V>() {
    SCOPED_TRACE(std::to_string(sizeof(V) * 8) + "-bit vectors");
    constexpr size_t n = lanes<V>;
    // Serves only to supply addresses: the step below counts visits and never touches a pixel. The
    // size leaves room for the largest offset and count.
    std::vector<PXDATA> row(aligned_walk_pixels + 4 * n + 64);
    // The counts lie on both sides of a whole number of vectors and on both sides of
    // aligned_walk_pixels, and include an empty run.
    const size_t counts[] = {0, 1, n - 1, n, n + 1, 2 * n, 3 * n + 1, aligned_walk_pixels - 1,
                             aligned_walk_pixels, aligned_walk_pixels + n + 3};
    // Sixteen offsets of one 4-byte pixel cover every position within 64 bytes, so the aligned
    // walk meets each possible misalignment.
    for (size_t offset = 0; offset < 16; ++offset) {
      for (size_t count : counts) {
        SCOPED_TRACE("count " + std::to_string(count) + ", offset " + std::to_string(offset));
        const PXDATA* anchor = row.data() + offset;
        for (bool aligned : {false, true}) {
          // One slot more than the run has pixels, which collects visits beyond its end.
          std::vector<int> visits(count + 1);
          auto step = [&](size_t i, auto lanes_taken) {
            const auto taken = [&] {
              // A walk passes the tag All with a whole vector and marks with a partial one. The
              // branch is chosen at compile time because marked does not take the tag.
              if constexpr (std::is_same_v<decltype(lanes_taken), All>) {
                return std::vector<bool>(n, true);
              } else {
                return marked<V>(lanes_taken);
              }
            }();
            for (size_t k = 0; k < n; ++k) {
              // A lane past the run is clamped into the extra slot: with a count of 5 and four
              // lanes, lane 3 of a step at 4 is pixel 7 and is counted in slot 5. An overrun is
              // thus reported without writing outside visits.
              if (taken[k]) ++visits[std::min(i + k, count)];
            }
          };
          const size_t done = aligned ? each_aligned_vector<V>(anchor, count, step)
                                      : each_vector<V>(count, step);
          // The return value is how many pixels from the start were handled. The rest, fewer than
          // one vector, is left to the caller, so those pixels must show no visit at all.
          EXPECT_LE(done, count);
          EXPECT_GT(done + n, count) << "fewer than a vector's pixels are left over";
          for (size_t p = 0; p < count; ++p) {
            EXPECT_EQ(visits[p], p < done ? 1 : 0) << "pixel " << p << (aligned ? ", aligned" : "");
          }
          EXPECT_EQ(visits[count], 0) << "no lane past the run";
        }
      }
    }
  });
}

// The marked walk writes the blended vector to marked pixels alone and skips
// vectors without a mark, whatever the pattern of marks.
TEST(Vectors, MarkedWalksWriteOnlyMarkedPixels) {
  widest_to_narrowest([]<class V>() {
    SCOPED_TRACE(std::to_string(sizeof(V) * 8) + "-bit vectors");
    constexpr size_t n = lanes<V>;
    for (uint32_t iteration = 0; iteration < 200; ++iteration) {
      Random draw(seed_for(iteration));
      SCOPED_TRACE(draw_trace(draw));
      const size_t count = size_t(draw.between(0, int(5 * n)));
      // Half of the runs mark about every second pixel; the others are split between sparse and
      // dense marks. Sparse ones give vectors without a mark, which the walk may skip, and dense
      // ones give vectors marked in full.
      const double density = draw.chance(0.5) ? 0.5 : draw.chance(0.5) ? 0.05 : 0.95;
      std::vector<PXDATA> row(count), mask(count);
      for (size_t i = 0; i < count; ++i) {
        row[i].value = draw.word();
        // A marked pixel has a single bit set in the tested byte. An unmarked one has that byte
        // cleared but random bits around it, so a test of the whole word would mark too much.
        mask[i].value = draw.chance(density) ? 0x00010000u : draw.word() & 0xFF00FFFFu;
      }
      const auto before = row;
      // Each vector's blend is its first pixel's index, tagged.
      auto blend = [&](size_t i, auto) { return splat32<V>(0xC0DE0000u | uint32_t(i)); };
      const size_t done =
          each_marked_vector<V>(row.data(), mask.data(), splat32<V>(0x00FF0000u), count, blend);
      EXPECT_LE(done, count);
      EXPECT_GT(done + n, count);
      for (size_t p = 0; p < count; ++p) {
        // The walk steps by whole vectors from pixel 0, so rounding down finds the vector a pixel
        // belongs to: with eight lanes, pixel 13 belongs to the vector at 8 and expects 0xC0DE0008
        // if marked. Counts stay at 80 or below, so the index does not reach the tag's bits.
        const size_t first = p / n * n;
        const bool is_marked = (mask[p].value & 0x00FF0000u) != 0;
        // Unmarked pixels, and those from done onwards even if marked, must keep their old value.
        const uint32_t want =
            p < done && is_marked ? (0xC0DE0000u | uint32_t(first)) : before[p].value;
        EXPECT_EQ(row[p].value, want) << "pixel " << p;
      }
    }
  });
}

}  // namespace
}  // namespace kvrn::test

#else

// Makes a build without vectors report a skipped test, so that the absence of the checks above
// shows in the results.
TEST(Vectors, AreNotInThisBuild) { GTEST_SKIP() << "this build has no vector vocabulary"; }

#endif
