package tanvel.host;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;

/**
 * One script file, run line by line: "frame command args" lines and "wait
 * SECONDS TEXT" lines. Frames count from the start of the run until the first
 * wait, then from the frame in which the last wait's text showed, so a script
 * follows what the app shows, not how fast the machine is.
 */
final class ScriptRunner {
    private final List<Object> lines;  // Main.Event or ScriptWait
    private int next;
    private long base;
    private ScriptWait waiting;

    private ScriptRunner(List<Object> lines) {
        this.lines = lines;
    }

    /** A script with a line it cannot read stops the run before it starts, naming the line. */
    static ScriptRunner read(Path file) throws IOException {
        List<Object> lines = new ArrayList<>();
        int lineNumber = 0;
        for (String line : Files.readAllLines(file, StandardCharsets.UTF_8)) {
            lineNumber++;
            String trimmed = line.trim();
            if (trimmed.isEmpty() || trimmed.startsWith("#")) continue;
            String where = file + ":" + lineNumber;
            try {
                lines.add(trimmed.startsWith("wait ") || trimmed.equals("wait")
                        ? ScriptWait.parse(trimmed, where) : Main.parseEvent(trimmed, where));
            } catch (IllegalArgumentException e) {
                System.err.println("desktop host: " + e.getMessage());
                System.exit(2);
            }
        }
        return new ScriptRunner(lines);
    }

    /** The events due by this frame, in order; none past a wait that has not yet seen its text. */
    List<Main.Event> due(long frame) {
        List<Main.Event> out = new ArrayList<>();
        while (next < lines.size()) {
            startWaits(frame);
            if (waiting != null || next >= lines.size()) break;
            Main.Event event = (Main.Event) lines.get(next);
            if (base + event.frame > frame) break;
            out.add(event);
            next++;
        }
        return out;
    }

    /** The output lines of this frame, in order: a wait that sees its text lets the script go on from here. */
    void saw(List<String> output, long frame) {
        for (String line : output) {
            startWaits(frame);
            if (waiting == null) return;
            if (waiting.matches(line)) {
                System.out.println("script: " + waiting.where + ": \"" + waiting.text + "\" showed at frame " + frame);
                waiting = null;
                base = frame;
            }
        }
    }

    private void startWaits(long frame) {
        if (waiting == null && next < lines.size() && lines.get(next) instanceof ScriptWait) {
            waiting = (ScriptWait) lines.get(next++);
            waiting.begin(frame);
        }
    }

    /** Why the run must stop (a wait ran out of time), or null. */
    String failure(long frame) {
        return waiting != null && waiting.timedOut() ? waiting.failure(frame) : null;
    }

    boolean finished() { return waiting == null && next >= lines.size(); }

    /** Whether the script holds at a wait that has not yet seen its text. */
    boolean holding() { return waiting != null; }
}
