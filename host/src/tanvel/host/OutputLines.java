package tanvel.host;

import java.io.ByteArrayOutputStream;
import java.io.OutputStream;
import java.io.PrintStream;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.List;

/**
 * What the run prints, line by line, for what watches it (script waits,
 * snapshots): standard output goes on to the terminal as before, and each
 * finished line is kept until the frame loop takes it.
 */
final class OutputLines extends OutputStream {
    private final OutputStream terminal;
    private final ByteArrayOutputStream line = new ByteArrayOutputStream();
    private final List<String> lines = new ArrayList<>();

    private OutputLines(OutputStream terminal) {
        this.terminal = terminal;
    }

    /** Watches System.out from now on. */
    static OutputLines install() {
        OutputLines watch = new OutputLines(System.out);
        System.setOut(new PrintStream(watch, true, StandardCharsets.UTF_8));
        return watch;
    }

    @Override
    public synchronized void write(int b) {
        try {
            terminal.write(b);
        } catch (java.io.IOException e) {
            // The terminal went away; the lines are still watched.
        }
        if (b == '\n') {
            lines.add(line.toString(StandardCharsets.UTF_8));
            line.reset();
        } else {
            line.write(b);
        }
    }

    @Override
    public synchronized void write(byte[] bytes, int offset, int length) {
        for (int i = offset; i < offset + length; i++) write(bytes[i]);
    }

    @Override
    public synchronized void flush() {
        try {
            terminal.flush();
        } catch (java.io.IOException e) {
            // As above.
        }
    }

    /** The lines finished since the last call, in the order they were printed. */
    synchronized List<String> take() {
        List<String> out = new ArrayList<>(lines);
        lines.clear();
        return out;
    }
}
