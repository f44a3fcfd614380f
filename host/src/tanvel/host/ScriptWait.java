package tanvel.host;

/**
 * A script line "wait SECONDS TEXT": the script holds there, frames going on,
 * until a line the run prints holds TEXT (a library log line such as
 * "scene: TanvelStaffScene enters", a host call "host: name(args)", a service
 * answer "host: service GET url -> 200" as it is handed over). The
 * lines after it count their frames from the frame it showed in. Downloads
 * and answers take real time, so the time-out is real time too; when it runs
 * out the run fails. With --quiet the host prints none of its own lines, so
 * only the library's can be waited for.
 */
final class ScriptWait {
    final String text;
    final double seconds;
    final String where;
    private long sinceNanos;
    private long sinceFrame;

    private ScriptWait(String text, double seconds, String where) {
        this.text = text;
        this.seconds = seconds;
        this.where = where;
    }

    /** words: "wait", the seconds, then the text (kept as written, inner spaces included). */
    static ScriptWait parse(String line, String where) {
        String[] words = line.trim().split("\\s+", 3);
        if (words.length < 3) throw new IllegalArgumentException(where + ": \"" + line + "\": wait needs the seconds and a text");
        double seconds;
        try {
            seconds = Double.parseDouble(words[1]);
        } catch (NumberFormatException e) {
            throw new IllegalArgumentException(where + ": \"" + line + "\": the seconds are no number");
        }
        if (!(seconds > 0)) throw new IllegalArgumentException(where + ": \"" + line + "\": the seconds must be more than 0");
        return new ScriptWait(words[2].trim(), seconds, where);
    }

    void begin(long frame) {
        sinceFrame = frame;
        sinceNanos = System.nanoTime();
    }

    /** The script's own lines ("script: ...") never count: they quote what they wait for. */
    boolean matches(String line) { return !line.startsWith("script: ") && line.contains(text); }

    boolean timedOut() { return System.nanoTime() - sinceNanos > (long) (seconds * 1e9); }

    String failure(long frame) {
        return where + ": waited " + seconds + " s (frames " + sinceFrame + " to " + frame + ") for \"" + text
                + "\", which did not show";
    }
}
