package tanvel.host;

import java.io.IOException;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.nio.channels.FileChannel;
import java.nio.charset.StandardCharsets;
import java.nio.file.Path;
import java.nio.file.StandardOpenOption;
import java.util.Arrays;
import java.util.Iterator;
import java.util.LinkedHashMap;
import java.util.Map;

import javax.sound.sampled.AudioFormat;
import javax.sound.sampled.AudioSystem;
import javax.sound.sampled.LineUnavailableException;
import javax.sound.sampled.SourceDataLine;

/**
 * The desktop host's sound: a voice per played sample, mixed on the host's
 * frame clock (one frame of 1/60 s is 735 samples at 44.1 kHz, whatever the
 * wall clock does, so the same script gives the same sound), kept under full
 * scale by headroom and a peak limiter, and written as 16-bit mono to a WAV
 * file, to the sound device, or both.
 */
public final class SoundMixer implements AutoCloseable {
    public static final int RATE = StringVoice.RATE;
    public static final int FRAME_SAMPLES = RATE / 60;
    public static final int STRINGS = 21;

    /**
     * The samples are the open strings of the default tuning, D major
     * pentatonic: semitones above MIDI 36 of the five string roles of the
     * lowest octave; each five strings lie an octave higher. The tremolo bank
     * (indices 21 to 41) has the same pitches.
     */
    private static final int[] ROLE_SEMITONES = {2, 4, 6, 9, 11};

    /** One string at full volume peaks near 0.3: room for ten fingers before the limiter acts. */
    private static final double HEADROOM = 0.3;
    private static final double CEILING = 0.9;
    private static final double LIMIT_RELEASE = 1 - StrictMath.exp(-1 / (0.25 * RATE));

    private final Map<Integer, StringVoice> voices = new LinkedHashMap<>();
    private final Map<Integer, Long> starts = new LinkedHashMap<>();
    private final double[] mix = new double[FRAME_SAMPLES];
    private final short[] frame = new short[FRAME_SAMPLES];
    private final ByteBuffer bytes = ByteBuffer.allocate(FRAME_SAMPLES * 2).order(ByteOrder.LITTLE_ENDIAN);
    private double limit = 1;
    private long samples;
    private Path wavPath;
    private FileChannel wav;
    private SourceDataLine live;

    /** MIDI pitch of a sample index's string, or -1 for an index outside both banks. */
    public static int samplePitch(int sampleIndex) {
        if (sampleIndex < 0 || sampleIndex >= 2 * STRINGS) return -1;
        int string = sampleIndex % STRINGS;
        return 36 + ROLE_SEMITONES[string % 5] + 12 * (string / 5);
    }

    public static double sampleFrequency(int sampleIndex) {
        int pitch = samplePitch(sampleIndex);
        return pitch < 0 ? -1 : 440 * StrictMath.pow(2, (pitch - 69) / 12.0);
    }

    // ---- commands ----

    /** A new voice at the frame being mixed; an index outside the banks plays nothing. */
    public void play(int id, int sampleIndex, float ratio, float volume) {
        double hz = sampleFrequency(sampleIndex);
        if (hz < 0) return;
        voices.put(id, new StringVoice(hz, ratio, volume, sampleIndex >= STRINGS, id));
        starts.put(id, samples);
    }

    public void setPitch(int id, float ratio) {
        StringVoice voice = voices.get(id);
        if (voice != null) voice.setRatio(ratio);
    }

    public void setVolume(int id, float volume) {
        StringVoice voice = voices.get(id);
        if (voice != null) voice.setVolume(volume);
    }

    public void stop(int id) {
        StringVoice voice = voices.get(id);
        if (voice != null) voice.release();
    }

    /** Nothing resumes a paused voice, so pausing ends every voice as a stop does. */
    public void pauseAll() {
        for (StringVoice voice : voices.values()) voice.release();
    }

    // ---- mixing ----

    /** Mixes one frame of every live voice and hands it to the outputs. */
    public void renderFrame() {
        Arrays.fill(mix, 0);
        for (Iterator<StringVoice> it = voices.values().iterator(); it.hasNext();) {
            StringVoice voice = it.next();
            voice.render(mix, FRAME_SAMPLES);
            if (voice.finished()) it.remove();
        }
        // The limiter lowers its gain at once on a peak above the ceiling and
        // gives it back slowly, so the mix never clips and never pumps.
        for (int i = 0; i < FRAME_SAMPLES; i++) {
            double x = mix[i] * HEADROOM;
            double peak = Math.abs(x);
            if (peak * limit > CEILING) limit = CEILING / peak;
            else limit += (1 - limit) * LIMIT_RELEASE;
            frame[i] = (short) Math.round(x * limit * Short.MAX_VALUE);
        }
        samples += FRAME_SAMPLES;
        write();
    }

    /** The samples of the frame mixed last. */
    public short[] frame() { return frame; }
    public long samples() { return samples; }
    public int liveVoices() { return voices.size(); }
    public int voicesPlayed() { return starts.size(); }

    /** The file that holds the recording, or null when nothing is recorded. */
    public Path recording() { return wavPath; }

    /** The sample at which the voice of this id began, or -1 when it never sounded. */
    public long startOf(int id) {
        Long start = starts.get(id);
        return start == null ? -1 : start;
    }

    // ---- outputs ----

    /** Records the whole mix into a WAV file, from the next frame on. */
    public void recordTo(Path path) throws IOException {
        wav = FileChannel.open(path, StandardOpenOption.CREATE, StandardOpenOption.WRITE,
                StandardOpenOption.TRUNCATE_EXISTING);
        wavPath = path;
        wav.write(wavHeader(0));
    }

    /** Plays the mix on the sound device; null when it plays, else why not. */
    public String playLive() {
        AudioFormat format = new AudioFormat(RATE, 16, 1, true, false);
        try {
            SourceDataLine line = AudioSystem.getSourceDataLine(format);
            line.open(format, FRAME_SAMPLES * 2 * 8);
            line.start();
            // A few frames of silence ahead, so a late frame does not break up the sound.
            byte[] silence = new byte[FRAME_SAMPLES * 2 * 3];
            line.write(silence, 0, silence.length);
            live = line;
            return null;
        } catch (LineUnavailableException | IllegalArgumentException | SecurityException e) {
            return e.getMessage() != null ? e.getMessage() : e.toString();
        }
    }

    private void write() {
        bytes.clear();
        for (short sample : frame) bytes.putShort(sample);
        if (wav != null) {
            try {
                bytes.flip();
                while (bytes.hasRemaining()) wav.write(bytes);
            } catch (IOException e) {
                System.out.println("desktop host: recording to " + wavPath + " stopped: " + e.getMessage());
                closeWav();
                wavPath = null;
            }
        }
        if (live != null) live.write(bytes.array(), 0, FRAME_SAMPLES * 2);
    }

    /** Ends the outputs: the WAV file gets its final sizes, the device plays what it holds. */
    @Override
    public void close() {
        if (wav != null) {
            try {
                wav.write(wavHeader(samples * 2), 0);
            } catch (IOException e) {
                System.out.println("desktop host: recording to " + wavPath + " not finished: " + e.getMessage());
                wavPath = null;
            }
            closeWav();
        }
        if (live != null) {
            live.drain();
            live.close();
            live = null;
        }
    }

    private void closeWav() {
        try {
            wav.close();
        } catch (IOException e) {
            System.out.println("desktop host: closing " + wavPath + ": " + e.getMessage());
        }
        wav = null;
    }

    /** The 44-byte header of a 16-bit mono PCM file with dataBytes of samples. */
    static ByteBuffer wavHeader(long dataBytes) {
        ByteBuffer header = ByteBuffer.allocate(44).order(ByteOrder.LITTLE_ENDIAN);
        header.put("RIFF".getBytes(StandardCharsets.US_ASCII)).putInt((int) (36 + dataBytes));
        header.put("WAVEfmt ".getBytes(StandardCharsets.US_ASCII)).putInt(16);
        header.putShort((short) 1).putShort((short) 1).putInt(RATE).putInt(RATE * 2);
        header.putShort((short) 2).putShort((short) 16);
        header.put("data".getBytes(StandardCharsets.US_ASCII)).putInt((int) dataBytes);
        header.flip();
        return header;
    }
}
