package tanvel.jvmtest;

import tanvel.host.DesktopHost;
import tanvel.host.Main;
import tanvel.host.SoundMixer;

import java.io.ByteArrayOutputStream;
import java.io.InputStream;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collections;
import java.util.List;
import java.util.TreeMap;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

import static tanvel.jvmtest.Checks.check;
import static tanvel.jvmtest.Checks.expect;

/**
 * The desktop host's sound, checked by analysing what it renders: the pitch
 * of each string, bends, stops, loud chords, and whole recorded runs.
 *
 * Arguments:
 *   synth
 *   repeat java host.jar libtanvel.so assets props script
 *   demo libtanvel.so assets props script seconds
 */
public final class HostSoundTest {
    /** The open strings of the D tuning the samples are recorded in, MIDI, string 0 first. */
    static final int[] OPEN_PITCHES = {38, 40, 42, 45, 47, 50, 52, 54, 57, 59, 62, 64, 66, 69, 71, 74, 76, 78, 81,
            83, 86};
    static final float SEMITONE = 1.0594631f;
    static final float WHOLE_TONE = 1.12246f;
    static final int RATE = SoundMixer.RATE;
    static final int FRAME = SoundMixer.FRAME_SAMPLES;

    public static void main(String[] args) throws Exception {
        switch (args[0]) {
            case "synth": synth(); break;
            case "repeat": repeat(args[1], args[2], args[3], args[4], args[5], args[6]); break;
            case "demo": demo(args[1], args[2], args[3], args[4], args[5]); break;
            default: throw new IllegalArgumentException(args[0]);
        }
        Checks.finish();
    }

    // ---- the synthesis on its own ----

    static double hz(int midi) { return 440 * Math.pow(2, (midi - 69) / 12.0); }

    /** Renders frames of the mixer into a growing signal. */
    static final class Take {
        final SoundMixer mixer = new SoundMixer();
        short[] samples = new short[0];

        Take frames(int count) {
            for (int i = 0; i < count; i++) {
                mixer.renderFrame();
                int at = samples.length;
                samples = Arrays.copyOf(samples, at + FRAME);
                System.arraycopy(mixer.frame(), 0, samples, at, FRAME);
            }
            return this;
        }

        int length() { return samples.length; }
    }

    static void synth() {
        check("a pluck sounds at its string's open pitch times the ratio, within 1%", () -> {
            // {sample index, ratio}: both banks, low, middle and high strings, at
            // the sample's pitch and a tuning's semitone above it.
            float[][] cases = {
                    {0, 1}, {0, SEMITONE}, {2, 1}, {2, SEMITONE}, {7, 1}, {10, 1}, {10, SEMITONE},
                    {14, 1}, {19, SEMITONE}, {20, 1}, {20, SEMITONE}, {21 + 10, 1}, {21 + 20, SEMITONE},
            };
            for (float[] c : cases) {
                int index = (int) c[0];
                Take take = new Take();
                take.mixer.play(1, index, c[1], 1f);
                take.frames(15);
                double expected = hz(OPEN_PITCHES[index % 21]) * c[1];
                double heard = pitch(take.samples, RATE / 20, 4096, 50, 2000);
                expect(Math.abs(heard / expected - 1) < 0.01,
                        "sample " + index + " at " + c[1] + ": " + heard + " Hz, expected " + expected);
            }
        });

        check("a bend from the sample's pitch to two semitones up follows each step and ends there", () -> {
            // String 15 (587 Hz) bent as the voice engine sends it: one ratio a
            // frame along its cubic over six frames.
            Take take = new Take();
            take.mixer.play(1, 15, 1f, 1f);
            take.frames(12);
            double open = hz(OPEN_PITCHES[15]);
            expect(Math.abs(pitch(take.samples, take.length() - 400, 300, 200, 2000) / open - 1) < 0.01,
                    "before the bend");
            double previous = open;
            for (int step = 1; step <= 6; step++) {
                double x = step / 6.0;
                float ratio = (float) (1 + (WHOLE_TONE - 1) * x * x * x);
                take.mixer.setPitch(1, ratio);
                take.frames(1);
                double heard = pitch(take.samples, take.length() - 400, 300, 200, 2000);
                expect(Math.abs(heard / (open * ratio) - 1) < 0.01,
                        "step " + step + ": " + heard + " Hz, expected " + open * ratio);
                expect(heard >= previous * 0.998, "the pitch falls at step " + step);
                previous = heard;
            }
            take.frames(10);
            double end = pitch(take.samples, take.length() - 2048, 1500, 200, 2000);
            expect(Math.abs(end / (open * WHOLE_TONE) - 1) < 0.01, "after the bend: " + end + " Hz");
        });

        check("a stopped or paused voice falls silent within its release, without a click", () -> {
            for (boolean pause : new boolean[] {false, true}) {
                Take take = new Take();
                take.mixer.play(1, 12, 1f, 1f);
                take.mixer.play(2, 14, 1f, 1f);
                take.frames(6);
                int stopAt = take.length();
                if (pause) {
                    take.mixer.pauseAll();
                } else {
                    take.mixer.stop(1);
                    take.mixer.stop(2);
                }
                take.frames(4);
                // A cut would drop to silence at once; the release fades over
                // its 5 ms and keeps about a third of the energy.
                int release = RATE / 200;
                double before = energy(take.samples, stopAt - release, stopAt);
                double during = energy(take.samples, stopAt, stopAt + release);
                expect(during > 0.2 * before && during < before, "release energy " + during + " of " + before);
                for (int i = stopAt + release + 1; i < take.length(); i++) {
                    expect(take.samples[i] == 0, "sample " + (i - stopAt) + " after the " + (pause ? "pause" : "stop")
                            + " is " + take.samples[i]);
                }
                expect(take.mixer.liveVoices() == 0, "voices left");
            }
        });

        check("volume scales a string exactly, commands for unknown ids change nothing", () -> {
            Take full = new Take();
            full.mixer.play(1, 9, 1f, 1f);
            full.frames(20);
            Take half = new Take();
            half.mixer.play(1, 9, 1f, 0.5f);
            half.mixer.setPitch(7, 2f);
            half.mixer.setVolume(7, 1f);
            half.mixer.stop(7);
            half.mixer.play(8, 42, 1f, 1f);
            half.mixer.play(9, -1, 1f, 1f);
            half.frames(20);
            for (int i = 0; i < full.length(); i++) {
                expect(Math.abs(full.samples[i] - 2 * half.samples[i]) <= 2, "sample " + i + ": " + full.samples[i]
                        + " is not twice " + half.samples[i]);
            }
            expect(peak(full.samples, 0, full.length()) > 0.2 * Short.MAX_VALUE, "a full pluck is loud");
            expect(full.mixer.voicesPlayed() == 1 && half.mixer.voicesPlayed() == 1, "no voice for a bad index");

            Take faded = new Take();
            faded.mixer.play(1, 9, 1f, 1f);
            faded.frames(6);
            faded.mixer.setVolume(1, 0f);
            faded.frames(3);
            expect(peak(faded.samples, faded.length() - FRAME, faded.length()) <= 1, "volume 0 is silent");
        });

        check("ten fingers and chords on top never clip", () -> {
            Take take = new Take();
            int id = 1;
            for (int s = 0; s < 21; s += 2) take.mixer.play(id++, s, 1f, 1f);
            take.frames(2);
            for (int s = 10; s < 15; s++) take.mixer.play(id++, s, SEMITONE, 1f);
            take.frames(2);
            for (int s = 16; s < 21; s++) take.mixer.play(id++, 21 + s, 1f, 1f);
            take.frames(60);
            int top = peak(take.samples, 0, take.length());
            expect(top <= 0.9 * Short.MAX_VALUE + 1, "peak " + top);
            expect(top > 0.5 * Short.MAX_VALUE, "the chord is loud: peak " + top);
        });
    }

    // ---- whole runs ----

    static void repeat(String java, String jar, String lib, String assets, String props, String script) {
        check("the same script twice gives byte-identical recordings", () -> {
            Path dir = Files.createTempDirectory("tanvel-sound");
            dir.toFile().deleteOnExit();
            byte[][] takes = new byte[2][];
            for (int run = 0; run < 2; run++) {
                Path wav = dir.resolve("run" + run + ".wav");
                wav.toFile().deleteOnExit();
                Process host = new ProcessBuilder(java, "-cp", jar, "tanvel.host.Main", "--lib", lib,
                        "--assets", assets, "--props", props, "--script", script, "--seconds", "6", "--fast",
                        "--quiet", "--wav", wav.toString())
                        .redirectErrorStream(true).start();
                String log = readAll(host.getInputStream());
                expect(host.waitFor() == 0, "run " + run + " failed:\n" + log);
                expect(log.contains("wrote " + wav), "run " + run + " wrote no recording:\n" + log);
                takes[run] = Files.readAllBytes(wav);
            }
            expect(takes[0].length == 44 + 6 * RATE * 2, "length " + takes[0].length);
            expect(Arrays.equals(takes[0], takes[1]), "the two recordings differ");
            short[] samples = pcm(takes[0]);
            expect(peak(samples, 0, samples.length) > 1000, "the recording is silent");
        });
    }

    static void demo(String lib, String assets, String props, String script, String seconds) {
        check("the demo's recording holds an onset for each time the log plays a string, and no other", () -> {
            // At 60 Hz, as run.sh runs it: at full speed the frames that pass while a
            // wait line holds the script would fill the recording with silence.
            Path wav = Files.createTempFile("tanvel-demo", ".wav");
            wav.toFile().deleteOnExit();
            Main.main(new String[] {"--lib", lib, "--assets", assets, "--props", props, "--script", script,
                    "--seconds", seconds, "--wav", wav.toString()});
            DesktopHost host = DesktopHost.get();
            // Strings played in the same frame start together: one onset.
            Pattern played = Pattern.compile("playSimple\\((-?\\d+), ([^,]+), .*\\) -> (\\d+)");
            TreeMap<Long, List<Double>> starts = new TreeMap<>();
            int calls = 0;
            for (String call : host.calls()) {
                Matcher m = played.matcher(call);
                if (!m.matches()) continue;
                calls++;
                long start = host.sound().startOf(Integer.parseInt(m.group(3)));
                expect(start >= 0, call + " did not sound");
                double pitch = hz(OPEN_PITCHES[Integer.parseInt(m.group(1)) % 21]) * Double.parseDouble(m.group(2));
                starts.computeIfAbsent(start, at -> new ArrayList<>()).add(pitch);
            }
            expect(calls >= 10, "only " + calls + " strings played");
            short[] recording = pcm(Files.readAllBytes(wav));
            List<Long> onsets = onsets(recording);
            List<Long> expected = new ArrayList<>(starts.keySet());
            String times = "onsets at " + seconds(onsets) + "\n  plucks at " + seconds(expected);
            expect(onsets.size() == expected.size(), onsets.size() + " onsets for " + expected.size()
                    + " pluck times (" + calls + " calls)\n  " + times);
            for (int i = 0; i < onsets.size(); i++) {
                expect(Math.abs(onsets.get(i) - expected.get(i)) < RATE / 40, "onset " + i + " is off\n  " + times);
            }
            // A string plucked alone, half a second after the pluck before it and with
            // room before the next, sounds at its pitch.
            int heard = 0;
            for (int i = 0; i < expected.size(); i++) {
                long start = expected.get(i);
                long previous = i > 0 ? expected.get(i - 1) : -RATE;
                long next = i + 1 < expected.size() ? expected.get(i + 1) : recording.length;
                if (starts.get(start).size() != 1 || start - previous < RATE / 2 || next - start < 6000) continue;
                double want = starts.get(start).get(0);
                double got = pitch(recording, (int) start + 2000, 3000, 60, 1500);
                expect(Math.abs(got / want - 1) < 0.01, "the pluck at " + seconds(List.of(start)) + " s sounds "
                        + got + " Hz, not " + want);
                heard++;
            }
            expect(heard >= 5, "only " + heard + " plucks alone");
        });
    }

    // ---- analysis ----

    /** The fundamental in Hz of window samples from `from` (the YIN difference function). */
    static double pitch(short[] x, int from, int window, double minHz, double maxHz) {
        int minLag = (int) (RATE / maxHz);
        int maxLag = (int) (RATE / minHz);
        maxLag = Math.min(maxLag, x.length - from - window - 1);
        double[] d = new double[maxLag + 2];
        for (int lag = 1; lag <= maxLag + 1; lag++) {
            double sum = 0;
            for (int i = from; i < from + window; i++) {
                double diff = x[i] - x[i + lag];
                sum += diff * diff;
            }
            d[lag] = sum;
        }
        // Normalised by the running mean; the first dip under the threshold is the period.
        double[] n = new double[maxLag + 2];
        double running = 0;
        for (int lag = 1; lag <= maxLag + 1; lag++) {
            running += d[lag];
            n[lag] = d[lag] * lag / Math.max(running, 1e-12);
        }
        int best = -1;
        for (int lag = Math.max(2, minLag); lag <= maxLag; lag++) {
            if (n[lag] < 0.2) {
                while (lag + 1 <= maxLag && n[lag + 1] < n[lag]) lag++;
                best = lag;
                break;
            }
        }
        if (best < 0) return -1;
        double a = n[best - 1];
        double b = n[best];
        double c = n[best + 1];
        double shift = (a - c) / (2 * (a - 2 * b + c));
        return RATE / (best + (Double.isFinite(shift) ? shift : 0));
    }

    /**
     * Onsets by spectral flux: the rise of log magnitudes from one short
     * window to the next, summed over the bins, picked where it peaks well
     * above its neighbourhood. Returns the sample of each onset.
     */
    static List<Long> onsets(short[] x) {
        int size = 1024;
        int hop = 256;
        int hops = (x.length - size) / hop;
        double[] flux = new double[Math.max(hops, 0)];
        double[] last = new double[size / 2];
        double[] window = new double[size];
        for (int i = 0; i < size; i++) window[i] = 0.5 - 0.5 * Math.cos(2 * Math.PI * i / size);
        for (int h = 0; h < hops; h++) {
            double[] re = new double[size];
            double[] im = new double[size];
            for (int i = 0; i < size; i++) re[i] = x[h * hop + i] / 32768.0 * window[i];
            fft(re, im);
            double rise = 0;
            for (int k = 1; k < size / 2; k++) {
                double magnitude = Math.log1p(1000 * Math.hypot(re[k], im[k]));
                rise += Math.max(0, magnitude - last[k]);
                last[k] = magnitude;
            }
            flux[h] = rise;
        }
        double loudest = 0;
        for (double f : flux) loudest = Math.max(loudest, f);
        List<Long> found = new ArrayList<>();
        int lastHop = -100;
        for (int h = 1; h + 1 < hops; h++) {
            if (flux[h] < flux[h - 1] || flux[h] < flux[h + 1]) continue;
            // The median of the neighbourhood, so that the plucks of a quick run
            // do not hide one another.
            List<Double> around = new ArrayList<>();
            for (int k = Math.max(0, h - 10); k < Math.min(hops, h + 10); k++) {
                if (Math.abs(k - h) > 2) around.add(flux[k]);
            }
            Collections.sort(around);
            double median = around.isEmpty() ? 0 : around.get(around.size() / 2);
            if (flux[h] > 2 * median + 0.03 * loudest && h - lastHop >= 4) {
                // The window first holds the onset about half a window before its flux peaks.
                found.add((long) h * hop + size / 2);
                lastHop = h;
            }
        }
        return found;
    }

    static void fft(double[] re, double[] im) {
        int n = re.length;
        for (int i = 1, j = 0; i < n; i++) {
            int bit = n >> 1;
            for (; (j & bit) != 0; bit >>= 1) j ^= bit;
            j ^= bit;
            if (i < j) {
                double t = re[i]; re[i] = re[j]; re[j] = t;
                t = im[i]; im[i] = im[j]; im[j] = t;
            }
        }
        for (int len = 2; len <= n; len <<= 1) {
            double angle = -2 * Math.PI / len;
            for (int i = 0; i < n; i += len) {
                for (int k = 0; k < len / 2; k++) {
                    double wr = Math.cos(angle * k);
                    double wi = Math.sin(angle * k);
                    int a = i + k;
                    int b = i + k + len / 2;
                    double br = re[b] * wr - im[b] * wi;
                    double bi = re[b] * wi + im[b] * wr;
                    re[b] = re[a] - br; im[b] = im[a] - bi;
                    re[a] += br; im[a] += bi;
                }
            }
        }
    }

    static double energy(short[] x, int from, int to) {
        double sum = 0;
        for (int i = from; i < to; i++) sum += (double) x[i] * x[i];
        return sum;
    }

    static int peak(short[] x, int from, int to) {
        int top = 0;
        for (int i = from; i < to; i++) top = Math.max(top, Math.abs(x[i]));
        return top;
    }

    /** The samples of a 16-bit mono WAV file with the 44-byte header the host writes. */
    static short[] pcm(byte[] file) {
        ByteBuffer data = ByteBuffer.wrap(file, 44, file.length - 44).order(ByteOrder.LITTLE_ENDIAN);
        short[] out = new short[data.remaining() / 2];
        for (int i = 0; i < out.length; i++) out[i] = data.getShort();
        return out;
    }

    static String seconds(List<Long> samples) {
        StringBuilder out = new StringBuilder();
        for (long s : samples) out.append(String.format("%.3f ", s / (double) RATE));
        return out.toString().trim();
    }

    static String readAll(InputStream in) throws java.io.IOException {
        ByteArrayOutputStream out = new ByteArrayOutputStream();
        in.transferTo(out);
        return out.toString(java.nio.charset.StandardCharsets.UTF_8);
    }
}
