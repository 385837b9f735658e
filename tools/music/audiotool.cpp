// The signal work of the music render: loudness, mastering, attack timing and click
// tracks. Audio in and out is raw 32-bit float, stereo interleaved, 48 kHz (sox does the
// file formats around it). Built and run only by tools/music/render.
//
//   audiotool loudness IN.f32                       integrated loudness (LUFS) and peak
//   audiotool master IN.f32 OUT.f32 LUFS CEIL_DB    gain to LUFS with a peak limiter at CEIL_DB
//   audiotool offsets IN.f32 TIMES.txt              attack offsets of the listed onsets (+-50 ms)
//   audiotool clicks IN.f32 TIMES.txt OUT.f32       the onsets as clicks over the audio

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr double kRate = 48000.0;

std::vector<float> ReadRaw(const char* path) {
    std::vector<float> v;
    FILE* f = std::fopen(path, "rb");
    if (!f) {
        std::fprintf(stderr, "cannot open %s\n", path);
        std::exit(1);
    }
    float buf[8192];
    size_t n;
    while ((n = std::fread(buf, sizeof(float), 8192, f)) > 0) v.insert(v.end(), buf, buf + n);
    std::fclose(f);
    if (v.size() % 2) v.pop_back();
    return v;
}

void WriteRaw(const char* path, const std::vector<float>& v) {
    FILE* f = std::fopen(path, "wb");
    if (!f) {
        std::fprintf(stderr, "cannot write %s\n", path);
        std::exit(1);
    }
    std::fwrite(v.data(), sizeof(float), v.size(), f);
    std::fclose(f);
}

std::vector<double> ReadTimes(const char* path) {
    std::vector<double> t;
    std::ifstream in(path);
    double x;
    while (in >> x) t.push_back(x);
    return t;
}

// Loudness after K-weighting (a high shelf and a high-pass, 48 kHz coefficients), in
// 400 ms blocks every 100 ms, gated at -70 LUFS and then 10 LU under the mean. A file
// shorter than one block is measured as one ungated block.
double Loudness(const std::vector<float>& x) {
    const double b1[3] = {1.53512485958697, -2.69169618940638, 1.19839281085285};
    const double a1[3] = {1.0, -1.69065929318241, 0.73248077421585};
    const double b2[3] = {1.0, -2.0, 1.0};
    const double a2[3] = {1.0, -1.99004745483398, 0.99007225036621};
    size_t frames = x.size() / 2;
    std::vector<double> power(frames, 0.0);
    for (int c = 0; c < 2; ++c) {
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0, z1 = 0, z2 = 0;
        for (size_t i = 0; i < frames; ++i) {
            double in = x[2 * i + c];
            double y = b1[0] * in + b1[1] * x1 + b1[2] * x2 - a1[1] * y1 - a1[2] * y2;
            x2 = x1; x1 = in;
            double z = b2[0] * y + b2[1] * y1 + b2[2] * y2 - a2[1] * z1 - a2[2] * z2;
            y2 = y1; y1 = y;
            z2 = z1; z1 = z;
            power[i] += z * z;
        }
    }
    const size_t block = 19200, hop = 4800;
    std::vector<double> blocks;
    if (frames < block) {
        double s = 0;
        for (double p : power) s += p;
        blocks.push_back(s / std::max<size_t>(1, frames));
    } else {
        std::vector<double> cum(frames + 1, 0.0);
        for (size_t i = 0; i < frames; ++i) cum[i + 1] = cum[i] + power[i];
        for (size_t s = 0; s + block <= frames; s += hop)
            blocks.push_back((cum[s + block] - cum[s]) / block);
    }
    auto lufs = [](double ms) { return -0.691 + 10.0 * std::log10(std::max(ms, 1e-20)); };
    double sum = 0;
    size_t n = 0;
    for (double b : blocks)
        if (lufs(b) > -70.0) sum += b, ++n;
    if (n == 0) return -120.0;
    double rel = lufs(sum / n) - 10.0;
    sum = 0;
    n = 0;
    for (double b : blocks)
        if (lufs(b) > -70.0 && lufs(b) > rel) sum += b, ++n;
    return n ? lufs(sum / n) : -120.0;
}

double PeakDb(const std::vector<float>& x) {
    float p = 0;
    for (float s : x) p = std::max(p, std::fabs(s));
    return 20.0 * std::log10(std::max<double>(p, 1e-12));
}

// Gain, then a look-ahead peak limiter: the gain needed by each frame is held as a
// running minimum over twice the look-ahead, recovers with a 120 ms release and is
// averaged over the look-ahead, so it is already down when a peak arrives and never
// lets a sample past the ceiling. The output is as long as the input (the look-ahead
// delay is removed).
std::vector<float> Master(const std::vector<float>& x, double gainDb, double ceilDb) {
    const size_t L = 240;  // 5 ms
    const double ceil = std::pow(10.0, ceilDb / 20.0);
    const double g0 = std::pow(10.0, gainDb / 20.0);
    const double rel = 1.0 - std::exp(-1.0 / (0.12 * kRate));
    size_t frames = x.size() / 2;
    size_t total = frames + L;
    std::vector<double> need(total, 1.0);
    for (size_t i = 0; i < frames; ++i) {
        double p = g0 * std::max(std::fabs(x[2 * i]), std::fabs(x[2 * i + 1]));
        need[i] = p > ceil ? ceil / p : 1.0;
    }
    // running minimum over [i - 2L, i]
    std::vector<double> held(total);
    std::vector<size_t> dq(total);
    size_t head = 0, tail = 0;
    for (size_t i = 0; i < total; ++i) {
        while (tail > head && need[dq[tail - 1]] >= need[i]) --tail;
        dq[tail++] = i;
        while (dq[head] + 2 * L < i) ++head;
        held[i] = need[dq[head]];
    }
    double r = 1.0;
    for (size_t i = 0; i < total; ++i) {
        r = held[i] < r ? held[i] : r + (held[i] - r) * rel;
        held[i] = r;
    }
    std::vector<float> y(x.size());
    double acc = 0;
    for (size_t i = 0; i < total; ++i) {
        acc += held[i];
        if (i > L) acc -= held[i - L - 1];
        if (i < L) continue;
        double g = acc / double(L + 1);
        size_t src = i - L;
        for (int c = 0; c < 2; ++c) {
            double s = x[2 * src + c] * g0 * g;
            s = std::clamp(s, -ceil, ceil);
            y[2 * src + c] = float(s);
        }
    }
    return y;
}

// Attack strength on a 0.5 ms grid, from the energy of the differentiated mono signal
// in the 5 ms after a point and the 5 ms before it: either their ratio (how much louder
// it suddenly gets, as the ear hears a new note over a sounding one) or their difference
// (the absolute jump, which favours the loud body of a slow bow over its start).
struct Attacks {
    std::vector<double> rise;
    static constexpr size_t kHop = 24, kWin = 240;
    Attacks(const std::vector<float>& x, bool relative) {
        size_t frames = x.size() / 2;
        std::vector<double> cum(frames + 1, 0.0);
        double prev = 0;
        for (size_t i = 0; i < frames; ++i) {
            double m = 0.5 * (x[2 * i] + x[2 * i + 1]);
            double d = m - prev;
            prev = m;
            cum[i + 1] = cum[i] + d * d;
        }
        // a floor 50 dB under the mean level keeps silence from making attacks of noise
        const double floor =
            std::max(cum[frames] / std::max<size_t>(frames, 1), 1e-12) * kWin * 1e-5;
        for (size_t s = kWin; s + kWin <= frames; s += kHop) {
            double after = cum[s + kWin] - cum[s];
            double before = cum[s] - cum[s - kWin];
            rise.push_back(relative ? std::log((after + floor) / (before + floor))
                                    : after - before);
        }
    }
    double TimeOf(size_t k) const { return double(kWin + k * kHop) / kRate; }
    // the strongest attack within +-window of t, as an offset from t in seconds
    bool Nearest(double t, double window, double* offset) const {
        long lo = long(std::ceil(((t - window) * kRate - kWin) / kHop));
        long hi = long(std::floor(((t + window) * kRate - kWin) / kHop));
        lo = std::max(lo, 0L);
        hi = std::min(hi, long(rise.size()) - 1);
        if (hi < lo) return false;
        long best = lo;
        for (long k = lo; k <= hi; ++k)
            if (rise[k] > rise[best]) best = k;
        *offset = TimeOf(size_t(best)) - t;
        return true;
    }
};

}  // namespace

int main(int argc, char** argv) {
    std::string cmd = argc > 1 ? argv[1] : "";
    if (cmd == "loudness" && argc == 3) {
        auto x = ReadRaw(argv[2]);
        std::printf("%.2f %.2f %.3f\n", Loudness(x), PeakDb(x), x.size() / 2 / kRate);
        return 0;
    }
    if (cmd == "master" && argc == 6) {
        auto x = ReadRaw(argv[2]);
        double target = std::atof(argv[4]), ceilDb = std::atof(argv[5]);
        double gain = target - Loudness(x);
        std::vector<float> y;
        for (int pass = 0; pass < 6; ++pass) {
            y = Master(x, gain, ceilDb);
            double l = Loudness(y);
            if (std::fabs(l - target) < 0.05) break;
            gain += target - l;
        }
        WriteRaw(argv[3], y);
        std::printf("gain %.2f dB, loudness %.2f LUFS, peak %.2f dBFS\n", gain, Loudness(y),
                    PeakDb(y));
        return 0;
    }
    if (cmd == "offsets" && argc == 4) {
        auto x = ReadRaw(argv[2]);
        auto times = ReadTimes(argv[3]);
        for (bool relative : {true, false}) {
            Attacks a(x, relative);
            std::vector<double> off;
            for (double t : times) {
                double o;
                if (a.Nearest(t, 0.050, &o)) off.push_back(o);
            }
            if (off.empty()) {
                std::printf("no onsets\n");
                return 1;
            }
            std::vector<double> mag;
            for (double o : off) mag.push_back(std::fabs(o));
            std::sort(mag.begin(), mag.end());
            std::sort(off.begin(), off.end());
            std::printf("%s notes %zu  median |offset| %.1f ms  90%% %.1f ms  worst %.1f ms  "
                        "median signed %+.1f ms\n",
                        relative ? "relative rise:" : "absolute rise:", off.size(),
                        mag[mag.size() / 2] * 1e3,
                        mag[std::min(mag.size() - 1, mag.size() * 9 / 10)] * 1e3,
                        mag.back() * 1e3, off[off.size() / 2] * 1e3);
        }
        return 0;
    }
    if (cmd == "clicks" && argc == 5) {
        auto x = ReadRaw(argv[2]);
        auto times = ReadTimes(argv[3]);
        const size_t frames = x.size() / 2;
        for (double t : times) {
            size_t s0 = size_t(std::llround(t * kRate));
            for (size_t i = 0; i < 480 && s0 + i < frames; ++i) {
                double env = std::exp(-double(i) / 60.0);
                double c = 0.35 * env * std::sin(2.0 * M_PI * 2500.0 * i / kRate);
                x[2 * (s0 + i)] = float(std::clamp(x[2 * (s0 + i)] * 0.7 + c, -1.0, 1.0));
                x[2 * (s0 + i) + 1] =
                    float(std::clamp(x[2 * (s0 + i) + 1] * 0.7 + c, -1.0, 1.0));
            }
        }
        WriteRaw(argv[4], x);
        return 0;
    }
    std::fprintf(stderr,
                 "usage: audiotool loudness IN | master IN OUT LUFS CEIL | offsets IN TIMES | "
                 "clicks IN TIMES OUT\n");
    return 2;
}
