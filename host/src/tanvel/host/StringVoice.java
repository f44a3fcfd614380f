package tanvel.host;

/**
 * One sounding string of the desktop host: a Karplus-Strong plucked string (a
 * noise burst circulating in a delay line one period long, softened a little
 * on every pass) with a body resonance for colour. The delay is read at a
 * fractional position, so a new pitch ratio retunes the ringing string at
 * once, as a bend does. A tremolo voice plucks itself again and again until
 * it is stopped. Everything is computed from the voice's own seed and the
 * commands it gets, so the same commands give the same samples.
 */
final class StringVoice {
    static final int RATE = 44100;

    /** Ratios are kept within two octaves either way; the delay line holds the longest period. */
    private static final float MIN_RATIO = 0.25f;
    private static final float MAX_RATIO = 4f;
    private static final int LINE = 4096;
    private static final double RELEASE_SECONDS = 0.005;
    private static final double TREMOLO_SECONDS = 0.07;
    /** Smoothing of gain and pitch changes, which arrive once a frame: no steps, no clicks. */
    private static final double SMOOTH = 1 - StrictMath.exp(-1 / (0.002 * RATE));
    /** Below this level (about -90 dB) a voice that will not pluck again is over. */
    private static final double SILENT = 3e-5;

    // The body: one broad resonance of the sound box, added to the string.
    private static final double BODY_HZ = 220;
    private static final double BODY_Q = 1.2;
    private static final double BODY_MIX = 0.5;
    private static final double BODY_B0;
    private static final double BODY_A1;
    private static final double BODY_A2;
    static {
        // A band-pass with 0 dB peak gain; b1 = 0 and b2 = -b0.
        double w = 2 * Math.PI * BODY_HZ / RATE;
        double alpha = StrictMath.sin(w) / (2 * BODY_Q);
        double a0 = 1 + alpha;
        BODY_B0 = alpha / a0;
        BODY_A1 = -2 * StrictMath.cos(w) / a0;
        BODY_A2 = (1 - alpha) / a0;
    }

    private final double frequency;
    /** Weight of the older sample in the loop filter: an even average damps the low strings, less the high ones. */
    private final double weight;
    private final boolean tremolo;
    private final double[] line = new double[LINE];
    private long seed;
    private int write;
    private double previousRead;
    private double body1;
    private double body2;
    private double bodyOut1;
    private double bodyOut2;

    private double ratio;
    private double targetRatio;
    private double gain;
    private double targetGain;
    private long age;
    private long nextPluck;
    private int plucks;
    private boolean released;
    private double releaseStep;
    private double level;

    /** A string whose sample sounds at frequency Hz, played at ratio and volume. */
    StringVoice(double frequency, float ratio, float volume, boolean tremolo, long seed) {
        this.frequency = frequency;
        double octavesUp = Math.max(0, StrictMath.log(frequency / 73.4) / StrictMath.log(2));
        this.weight = Math.max(0.1, 0.5 - 0.1 * octavesUp);
        this.tremolo = tremolo;
        this.seed = (seed * 0x9E3779B97F4A7C15L) | 1;
        this.ratio = this.targetRatio = clampRatio(ratio, 1);
        this.gain = this.targetGain = clampVolume(volume, 0);
    }

    /** The new ratio applies from the next sample; before the first sample it is the start pitch. */
    void setRatio(float value) {
        targetRatio = clampRatio(value, targetRatio);
        if (age == 0) ratio = targetRatio;
    }

    void setVolume(float value) {
        targetGain = clampVolume(value, targetGain);
        if (age == 0) gain = targetGain;
    }

    /** Fades out over a few milliseconds and ends: a stop without a click. */
    void release() {
        if (released) return;
        released = true;
        releaseStep = gain / (RELEASE_SECONDS * RATE);
    }

    boolean finished() {
        if (released) return gain <= 0;
        return !tremolo && age > RATE / 10 && level < SILENT;
    }

    /** Adds the next count samples of this voice to mix. */
    void render(double[] mix, int count) {
        double period = RATE / (frequency * ratio);
        double loss = passLoss(frequency * ratio);
        for (int i = 0; i < count; i++) {
            if (age == nextPluck && (plucks == 0 || (tremolo && !released))) pluck(period);

            // The string: a fractional delay and a two-point filter that delays by
            // its weight, so the loop is one period long.
            ratio += (targetRatio - ratio) * SMOOTH;
            period = RATE / (frequency * ratio);
            double read = readBack(period - weight);
            double string = loss * ((1 - weight) * read + weight * previousRead);
            previousRead = read;
            line[write] = string;
            write = (write + 1) & (LINE - 1);

            double resonance = BODY_B0 * (string - body2) - BODY_A1 * bodyOut1 - BODY_A2 * bodyOut2;
            body2 = body1;
            body1 = string;
            bodyOut2 = bodyOut1;
            bodyOut1 = resonance;
            double out = string + BODY_MIX * resonance;

            if (released) {
                gain = Math.max(0, gain - releaseStep);
            } else {
                gain += (targetGain - gain) * SMOOTH;
            }
            mix[i] += out * gain;
            level = Math.max(Math.abs(out), level * 0.9995);
            age++;
            if ((i & 63) == 0) loss = passLoss(frequency * ratio);
        }
    }

    /**
     * Fills one period of the line with a softened noise burst; a tremolo's
     * later plucks strike a string that still rings, alternately a little weaker.
     */
    private void pluck(double period) {
        int length = (int) Math.ceil(period);
        double[] burst = new double[length];
        double smooth = 0;
        double mean = 0;
        for (int k = 0; k < length; k++) {
            smooth += 0.5 * (noise() - smooth);
            burst[k] = smooth;
            mean += smooth;
        }
        mean /= length;
        double peak = 1e-9;
        for (int k = 0; k < length; k++) peak = Math.max(peak, Math.abs(burst[k] - mean));
        double strength = plucks == 0 ? 1 : (plucks % 2 == 1 ? 0.8 : 0.65);
        double keep = plucks == 0 ? 0 : 0.4;
        for (int k = 0; k < length; k++) {
            int at = (write - length + k) & (LINE - 1);
            line[at] = keep * line[at] + strength * (burst[k] - mean) / peak;
        }
        plucks++;
        nextPluck = age + Math.round(TREMOLO_SECONDS * RATE);
    }

    /** The line's value delay samples back, read between two samples. */
    private double readBack(double delay) {
        double position = write - delay;
        double floor = Math.floor(position);
        int index = (int) floor;
        double fraction = position - floor;
        double a = line[index & (LINE - 1)];
        double b = line[(index + 1) & (LINE - 1)];
        return a + (b - a) * fraction;
    }

    /**
     * The loss of one pass at f Hz besides what the loop filter and the
     * reading between samples already take from the fundamental: low strings
     * ring about four seconds to -60 dB, the highest about one and a half.
     * Held under 1, so the loop never grows.
     */
    private double passLoss(double hz) {
        double octavesBelowTop = Math.max(0, StrictMath.log(1175 / hz) / StrictMath.log(2));
        double ringSeconds = 1.5 + 0.6 * Math.min(octavesBelowTop, 4);
        double delay = RATE / hz - weight;
        double fraction = delay - Math.floor(delay);
        double sine = StrictMath.sin(Math.PI * hz / RATE);
        double filter = StrictMath.sqrt(1 - 4 * weight * (1 - weight) * sine * sine);
        double between = StrictMath.sqrt(1 - 4 * fraction * (1 - fraction) * sine * sine);
        return Math.min(0.9999, StrictMath.pow(0.001, 1 / (hz * ringSeconds)) / (filter * between));
    }

    /** A small deterministic generator (xorshift), uniform in -1 to 1. */
    private double noise() {
        seed ^= seed << 13;
        seed ^= seed >>> 7;
        seed ^= seed << 17;
        return (seed >>> 11) * 0x1.0p-53 * 2 - 1;
    }

    private static double clampRatio(float value, double fallback) {
        if (!Float.isFinite(value) || value <= 0) return fallback;
        return Math.max(MIN_RATIO, Math.min(MAX_RATIO, value));
    }

    private static double clampVolume(float value, double fallback) {
        if (!Float.isFinite(value)) return fallback;
        return Math.max(0, Math.min(1, value));
    }
}
