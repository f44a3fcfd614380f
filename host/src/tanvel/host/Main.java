package tanvel.host;

import tanvel.engine.EngineNative;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.List;
import java.util.Locale;
import java.util.Properties;

/**
 * Runs the library the way the app's host does: loads libtanvel.so, starts
 * the engine, and steps frames at 60 Hz on this thread (the engine's thread),
 * delivering queued host callbacks and scripted input between frames.
 *
 * <pre>
 * java -cp tanvel-host.jar tanvel.host.Main --lib build/app/libtanvel.so
 *      [--props file] [--script file] [--event "frame command ..."]...
 *      [--seconds 3] [--frame 1080x1920] [--assets dir] [--writable dir] [--fast] [--quiet]
 *      [--snapshots dir] [--window] [--wav file] [--audio]
 * </pre>
 *
 * The strings sound through a mixer stepped with the frames: --wav records the
 * whole run, --audio plays it on the sound device.
 *
 * Script lines (also the --event form): "frame command args", with commands
 * touch began|moved|ended|cancelled id:x:y..., back, key code down|up,
 * background, foreground, callback name, set key value, snapshot name, quit.
 * A script may also hold "wait seconds text" lines (see ScriptWait); its
 * frames then count from where the last wait's text showed, and the run goes
 * on until its script is done.
 */
public final class Main {
    private static final float FRAME_SECONDS = 1f / 60f;

    static final class Event {
        final long frame;
        final String[] words;
        final String text;
        Event(long frame, String[] words, String text) {
            this.frame = frame;
            this.words = words;
            this.text = text;
        }
    }

    public static void main(String[] args) throws Exception {
        String lib = null;
        Path props = null;
        double seconds = 3;
        int width = 1080;
        int height = 1920;
        String assets = "";
        String writable = null;
        boolean fast = false;
        boolean quiet = false;
        boolean secondsGiven = false;
        List<Event> events = new ArrayList<>();
        List<ScriptRunner> scripts = new ArrayList<>();
        Path snapshotDir = null;
        boolean window = false;
        Path wav = null;
        boolean audio = false;

        for (int i = 0; i < args.length; i++) {
            String arg = args[i];
            String value = i + 1 < args.length ? args[i + 1] : null;
            switch (arg) {
                case "--lib": lib = value; i++; break;
                case "--props": props = Paths.get(value); i++; break;
                case "--script": scripts.add(ScriptRunner.read(Paths.get(value))); i++; break;
                case "--event": events.add(parseEvent(value, "--event")); i++; break;
                case "--seconds": seconds = Double.parseDouble(value); secondsGiven = true; i++; break;
                case "--frame": {
                    String[] size = value.split("x");
                    width = Integer.parseInt(size[0]);
                    height = Integer.parseInt(size[1]);
                    i++;
                    break;
                }
                case "--assets": assets = value; i++; break;
                case "--writable": writable = value; i++; break;
                case "--fast": fast = true; break;
                case "--quiet": quiet = true; break;
                case "--snapshots": snapshotDir = Paths.get(value); i++; break;
                case "--window": window = true; break;
                case "--wav": wav = Paths.get(value); i++; break;
                case "--audio": audio = true; break;
                default:
                    System.err.println("desktop host: unknown argument " + arg);
                    System.exit(2);
            }
        }
        if (lib == null) {
            System.err.println("desktop host: --lib path/to/libtanvel.so is required");
            System.exit(2);
        }
        if (writable == null) writable = Files.createTempDirectory("tanvel-writable").toString();
        if (!writable.endsWith("/")) writable += "/";

        DesktopHost host = new DesktopHost(props != null ? DesktopHost.loadProperties(props) : new Properties());
        host.setEcho(!quiet);
        DesktopHost.install(host);

        // The offline catalogue, when the settings name one: the service the
        // library's requests and downloads reach on the loopback address.
        // Port 0 in service.base takes a free port, so that runs side by side
        // each reach their own; the library is told the address it got.
        String served = host.setting("service.serve").trim();
        CatalogueServer catalogue = null;
        if (!served.isEmpty()) {
            try {
                catalogue = CatalogueServer.start(host.setting("service.base"), Paths.get(served), !quiet);
            } catch (IOException | IllegalArgumentException e) {
                System.err.println("desktop host: the catalogue " + served + " cannot be served at "
                        + host.setting("service.base") + ": " + e.getMessage()
                        + " (another run there? port 0 in service.base takes a free port)");
                System.exit(2);
            }
            host.set("service.base", catalogue.address());
            System.out.println("desktop host: serving the catalogue " + served + " at " + catalogue.address());
        }
        HostWindow shown = null;
        if (window) {
            shown = HostWindow.open(host, width, height);
            if (!secondsGiven) seconds = Double.POSITIVE_INFINITY;
        }
        SoundMixer sound = wav != null || audio ? openSound(wav, audio) : null;
        host.setSound(sound);

        System.load(Paths.get(lib).toAbsolutePath().toString());
        System.out.println("desktop host: loaded " + lib + ", frame " + width + "x" + height
                + ", writable " + writable);
        OutputLines printed = OutputLines.install();
        LibraryLog log = new LibraryLog();
        log.hold();
        host.beforeEcho(log::flush);
        if (snapshotDir != null) snapshots = new SnapshotWriter(snapshotDir, width, height);
        EngineNative.setting("service.base", host.setting("service.base"));
        EngineNative.start(width, height, assets, writable);

        double frames = Math.round(seconds * 60);
        long frameNanos = (long) (FRAME_SECONDS * 1e9);
        long next = System.nanoTime();
        boolean quit = false;
        String failure = null;
        for (long frame = 1; (frame <= frames || !finished(scripts)) && !quit && failure == null; frame++) {
            for (Event event : events) {
                if (event.frame == frame) quit |= apply(host, event);
            }
            for (ScriptRunner script : scripts) {
                for (Event event : script.due(frame)) quit |= apply(host, event);
            }
            if (shown != null) shown.applyInput();
            host.deliverDue();
            EngineNative.step(FRAME_SECONDS);
            if (sound != null) sound.renderFrame();
            log.flush();
            List<String> output = printed.take();
            for (ScriptRunner script : scripts) {
                script.saw(output, frame);
                if (failure == null) failure = script.failure(frame);
            }
            if (snapshots != null) {
                snapshots.saw(output, frame);
                snapshots.afterFrame(frame);
            }
            if (shown != null) quit |= !shown.show();
            if (!fast) {
                next += frameNanos;
                long wait = next - System.nanoTime();
                if (wait > 0) Thread.sleep(wait / 1_000_000, (int) (wait % 1_000_000));
            } else if (holding(scripts)) {
                // A wait may hold for the network, which takes wall-clock time:
                // unpaced, it would fill the run (and its recording) with
                // thousands of empty frames.
                Thread.sleep(1);
            }
        }
        EngineNative.stop();
        log.flush();
        if (shown != null) shown.close();
        if (catalogue != null) catalogue.close();
        if (sound != null) {
            sound.close();
            if (sound.recording() != null) {
                System.out.printf(Locale.ROOT, "desktop host: wrote %s: %.1f s of sound, %d voices%n",
                        sound.recording(), sound.samples() / (double) SoundMixer.RATE, sound.voicesPlayed());
            }
        }
        System.out.println("desktop host: " + host.frame() + " frames, " + host.calls().size() + " host calls");
        if (failure != null) {
            System.err.println("desktop host: the run failed: " + failure);
            System.exit(3);
        }
    }

    /** The mixer with its outputs; a recording or a device that fails leaves the run going on without it. */
    static SoundMixer openSound(Path wav, boolean audio) {
        SoundMixer sound = new SoundMixer();
        if (wav != null) {
            try {
                sound.recordTo(wav);
                System.out.println("desktop host: recording the sound to " + wav);
            } catch (IOException e) {
                System.out.println("desktop host: cannot record the sound to " + wav + ": " + e);
            }
        }
        if (audio) {
            String problem = sound.playLive();
            if (problem == null) System.out.println("desktop host: playing the sound live");
            else System.out.println("desktop host: no sound device (" + problem + "); the run goes on without sound");
        }
        return sound;
    }

    /** Where "snapshot" lines write (--snapshots), or null. */
    private static SnapshotWriter snapshots;

    private static boolean holding(List<ScriptRunner> scripts) {
        for (ScriptRunner script : scripts) {
            if (script.holding()) return true;
        }
        return false;
    }

    private static boolean finished(List<ScriptRunner> scripts) {
        for (ScriptRunner script : scripts) {
            if (!script.finished()) return false;
        }
        return true;
    }

    static Event parseEvent(String text, String where) {
        String[] words = text.trim().split("\\s+");
        try {
            if (words.length < 2) throw new IllegalArgumentException("needs a frame and a command");
            return new Event(Long.parseLong(words[0]), words, text.trim());
        } catch (IllegalArgumentException e) {
            throw new IllegalArgumentException(where + ": bad event \"" + text + "\": " + e.getMessage());
        }
    }

    /** Applies one scripted event; true when it ends the run. */
    static boolean apply(DesktopHost host, Event event) {
        String[] w = event.words;
        System.out.println("script: " + event.text);
        switch (w[1]) {
            case "touch": {
                int phase = touchPhase(w[2]);
                int count = w.length - 3;
                int[] ids = new int[count];
                float[] xs = new float[count];
                float[] ys = new float[count];
                for (int i = 0; i < count; i++) {
                    String[] touch = w[3 + i].split(":");
                    ids[i] = Integer.parseInt(touch[0]);
                    xs[i] = Float.parseFloat(touch[1]);
                    ys[i] = Float.parseFloat(touch[2]);
                }
                EngineNative.touches(phase, ids, xs, ys);
                return false;
            }
            case "back":
                EngineNative.key(EngineNative.KEY_BACK, true);
                EngineNative.key(EngineNative.KEY_BACK, false);
                return false;
            case "key":
                EngineNative.key(Integer.parseInt(w[2]), w.length < 4 || !w[3].equals("up"));
                return false;
            case "background":
                EngineNative.background();
                return false;
            case "foreground":
                EngineNative.foreground();
                return false;
            case "callback":
                if (!host.fireCallback(w[2])) System.out.println("script: unknown callback " + w[2]);
                return false;
            case "set":
                host.set(w[2], w.length > 3 ? event.text.substring(event.text.indexOf(w[2]) + w[2].length()).trim() : "");
                return false;
            case "snapshot":
                if (w.length < 3) System.out.println("script: snapshot needs a name");
                else if (snapshots == null) System.out.println("script: no --snapshots folder; no picture");
                else snapshots.request(w[2], host.frame() + 1);
                return false;
            case "quit":
                return true;
            default:
                System.out.println("script: unknown command " + w[1]);
                return false;
        }
    }

    static int touchPhase(String name) {
        switch (name) {
            case "began": return EngineNative.TOUCH_BEGAN;
            case "moved": return EngineNative.TOUCH_MOVED;
            case "ended": return EngineNative.TOUCH_ENDED;
            case "cancelled": return EngineNative.TOUCH_CANCELLED;
            default: throw new IllegalArgumentException("touch phase " + name);
        }
    }
}
