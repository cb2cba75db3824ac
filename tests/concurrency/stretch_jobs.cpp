// SPDX-License-Identifier: MIT
#include "KVRNimage/frame/KVRNimage.h"
#include "tests/concurrency/jobs.h"
#include "tests/support/random.h"
#include "tests/support/surfaces.h"

namespace kvrn::test {
namespace {

using Stretch = int (*)(HDC, int, int, HDC, int, int);

// A stretch of a random source of `bits` per pixel; the outcome is the
// result, the destination and the source (which a pre-blur rewrites).
Job stretch_job(const char* name, Stretch stretch, int src_w, int src_h, int bits, int dest_w,
                int dest_h) {
  // The seed comes from the two widths, for example 150 * 131 + 40 = 19690, so each run of a job
  // refills its source with the same bytes.
  return {name, [=] {
            Surface source(src_w, src_h, bits);
            Surface dest(dest_w, dest_h);
            Random random(static_cast<uint32_t>(src_w * 131 + dest_w));
            unsigned char* bytes = source.memory();
            // Counts in whole rows, padding included: 30 pixels of 24 bits are 90 bytes, which a
            // DIB row rounds up to 92.
            for (int i = 0; i < source.row_bytes() * src_h; ++i) {
              bytes[i] = static_cast<unsigned char>(random.word());
            }
            // The braces make a vector of one element, the result; parentheses would take it as a
            // length.
            Outcome out{static_cast<uint32_t>(
                stretch(dest.dc(), dest_w, dest_h, source.dc(), src_w, src_h))};
            for (int i = 0; i < dest_w * dest_h; ++i) out.push_back(dest.pixels()[i].value);
            bytes = source.memory();
            out.insert(out.end(), bytes, bytes + source.row_bytes() * src_h);
            return out;
          }};
}

}  // namespace

// Each stretch is run both ways, and the sources cover 16, 24 and 32 bits per pixel.
std::vector<Job> stretch_jobs() {
  return {
      stretch_job("OrgStretchBlt reduction", OrgStretchBlt, 150, 120, 32, 40, 30),
      stretch_job("OrgStretchBlt enlargement", OrgStretchBlt, 30, 20, 24, 90, 70),
      stretch_job("OrgStretchBlt2 enlargement", OrgStretchBlt2, 25, 40, 16, 80, 90),
      stretch_job("OrgStretchBlt2 reduction", OrgStretchBlt2, 120, 90, 32, 50, 40),
  };
}

}  // namespace kvrn::test
