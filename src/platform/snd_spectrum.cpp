/*
 * Turns samples into band levels, keeping FFT plans and their windows in a small static table.
 * SpectrumCompute checks its arguments, gets a plan from FindPlan, then windows, transforms and
 * scales in that plan's own buffers. Table and buffers are shared without a lock, so calls must
 * not overlap.
 */
#include "platform/snd_spectrum.h"

#include <kiss_fftr.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/snd.h"

namespace snd {

namespace {

// One plan and window per size and window kind; the game asks for two sizes only.
struct SpectrumPlan
{
  int bands = 0;
  int window = -1;
  kiss_fftr_cfg cfg = nullptr;
  std::vector<float> w;
  float wsum = 0;
  std::vector<float> in;
  std::vector<kiss_fft_cpx> out;
};

constexpr int PLAN_NUM = 8;

struct PlanTable
{
  SpectrumPlan plans[PLAN_NUM];
  int next = 0;
  ~PlanTable()
  {
    for (SpectrumPlan& p : plans) kiss_fftr_free(p.cfg);
  }
};

PlanTable sPlans;

SpectrumPlan* FindPlan(int bands, int window)
{
  for (SpectrumPlan& p : sPlans.plans)
    if (p.cfg && p.bands == bands && p.window == window) return &p;
  // On a miss the slots are reused in turn. If the allocation fails, the null cfg keeps the lookup
  // above from matching this slot.
  SpectrumPlan& p = sPlans.plans[sPlans.next];
  sPlans.next = (sPlans.next + 1) % PLAN_NUM;
  kiss_fftr_free(p.cfg);
  int n = 2 * bands;
  p.cfg = kiss_fftr_alloc(n, 0, nullptr, nullptr);
  if (!p.cfg) return nullptr;
  p.bands = bands;
  p.window = window;
  p.w.resize(n);
  p.wsum = 0;
  for (int i = 0; i < n; ++i) {
    p.w[i] = window == WINDOW_HAMMING ? (float)(0.54 - 0.46 * std::cos(2.0 * M_PI * i / (n - 1))) : 1.0f;
    p.wsum += p.w[i];
  }
  p.in.resize(n);
  // A real FFT of 2N points writes N + 1 bins; the last is not reported.
  p.out.resize(bands + 1);
  return &p;
}

}  // namespace

bool SpectrumCompute(const float* samples, int bands, int window, float* values)
{
  if (!samples || !values || bands < 1 || bands > SPECTRUM_BANDS_MAX) return false;
  if (window != WINDOW_RECT && window != WINDOW_HAMMING) return false;
  SpectrumPlan* p = FindPlan(bands, window);
  if (!p) return false;
  const int n = 2 * bands;
  for (int i = 0; i < n; ++i) p->in[i] = samples[i] * p->w[i];
  kiss_fftr(p->cfg, p->in.data(), p->out.data());
  // With 4 bands and WINDOW_RECT, wsum is 8: a sine of amplitude 0.5 centred on band 1 has
  // magnitude 2, and 2 * 2 / 8 gives 0.5.
  const float scale = 2.0f / p->wsum;
  for (int k = 0; k < bands; ++k) {
    float v = std::sqrt(p->out[k].r * p->out[k].r + p->out[k].i * p->out[k].i) * scale;
    values[k] = v > 1.0f ? 1.0f : v;
  }
  return true;
}

}  // namespace snd
