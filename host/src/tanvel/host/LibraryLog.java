package tanvel.host;

import tanvel.engine.EngineNative;

/**
 * The library's log lines, taken from the engine and printed with the host's
 * own output, in the order things happened: the host flushes them before each
 * line of its own, and the frame loop after each frame.
 */
final class LibraryLog {
    private boolean held;

    /** From now on the lines come here instead of the process's standard error. */
    void hold() {
        EngineNative.holdLog();
        held = true;
    }

    void flush() {
        if (!held) return;
        String[] lines = EngineNative.takeLog();
        if (lines == null) return;
        for (String line : lines) {
            if (line != null) System.out.println(line);
        }
    }
}
