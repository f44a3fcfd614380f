package tanvel.jvmtest;

import java.awt.Rectangle;
import java.awt.Robot;
import java.awt.event.InputEvent;
import java.awt.event.KeyEvent;
import java.awt.image.BufferedImage;
import java.io.BufferedReader;
import java.io.IOException;
import java.io.InputStreamReader;
import java.net.InetAddress;
import java.net.ServerSocket;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.LinkedBlockingQueue;
import java.util.concurrent.TimeUnit;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

/**
 * The desktop host as a person runs it: a child JVM per run, its output read
 * line by line.
 *
 * Arguments: classic|magic|failures|window host.jar libtanvel.so assets-dir
 * (the working directory is the repository, as for scripts/run.sh).
 */
public final class HostRunTest {
    private static String jar;
    private static String lib;
    private static String assets;
    private static int failed;

    public static void main(String[] args) throws Exception {
        jar = args[1];
        lib = args[2];
        assets = args[3];
        switch (args[0]) {
            case "classic": classic(); break;
            case "magic": magic(); break;
            case "failures": failures(); break;
            case "window": window(); break;
            default: throw new IllegalArgumentException("mode " + args[0]);
        }
        System.out.println(failed == 0 ? "passed" : failed + " FAILED");
        System.exit(failed == 0 ? 0 : 1);
    }

    static void fail(String what) {
        failed++;
        System.out.println("FAILED " + what);
    }

    /** A finished run: its exit code and every line it wrote (standard output, then standard error). */
    record Run(int code, List<String> lines) {
        boolean has(String text) {
            return lines.stream().anyMatch(line -> line.contains(text));
        }

        @Override
        public String toString() {
            return "exit code " + code + ", last lines:\n  | " + String.join("\n  | ", lines.subList(Math.max(0, lines.size() - 20), lines.size()));
        }
    }

    static List<String> command(String... extra) {
        List<String> command = new ArrayList<>(List.of("java", "-cp", jar, "tanvel.host.Main", "--lib", lib, "--assets", assets));
        command.addAll(List.of(extra));
        return command;
    }

    static Run run(String... extra) throws Exception {
        Process process = new ProcessBuilder(command(extra)).redirectErrorStream(true).start();
        List<String> lines = new ArrayList<>();
        try (BufferedReader out = new BufferedReader(new InputStreamReader(process.getInputStream(), StandardCharsets.UTF_8))) {
            for (String line; (line = out.readLine()) != null;) lines.add(line);
        }
        if (!process.waitFor(300, TimeUnit.SECONDS)) process.destroyForcibly();
        return new Run(process.exitValue(), lines);
    }

    /** The lines show in this order (each a part of a line), as the README quotes them. */
    static void expectInOrder(Run run, String what, List<String> expected) {
        if (run.code() != 0) fail(what + ": exit code " + run.code());
        int from = 0;
        for (String text : expected) {
            int at = -1;
            for (int i = from; i < run.lines().size(); i++) {
                if (run.lines().get(i).contains(text)) {
                    at = i;
                    break;
                }
            }
            if (at < 0) {
                fail(what + ": no line \"" + text + "\" after line " + from);
                int shown = Math.max(0, run.lines().size() - 30);
                for (String line : run.lines().subList(shown, run.lines().size())) System.out.println("  | " + line);
                return;
            }
            from = at + 1;
        }
    }

    static void expectPictures(Path dir, String what, List<String> names) {
        for (String name : names) {
            Path file = dir.resolve(name + ".png");
            try {
                BufferedImage image = javax.imageio.ImageIO.read(file.toFile());
                if (image == null || image.getWidth() != 1080 || image.getHeight() != 1920) {
                    fail(what + ": " + file + " is no 1080x1920 picture");
                }
            } catch (IOException e) {
                fail(what + ": " + file + " not readable: " + e.getMessage());
            }
        }
    }

    // Both demos run --fast: frames go as fast as the machine steps them, so
    // every stretch that holds only follows what the app shows.
    static void classic() throws Exception {
        Path pictures = Files.createTempDirectory("tanvel-snapshots");
        Run run = run("--props", "host/desktop.properties", "--script", "host/demo.script", "--seconds", "40",
                "--fast", "--snapshots", pictures.toString());
        expectInOrder(run, "the classic demo", List.of(
                "scene: LoadingScene enters", "scene: TanvelScene_iPhone enters",
                "host: playSimple(10, 1.0, 1.0, false)",
                "opens in the score view, 21 notes", "StaffViewLayer: 3 pages shown", "host: playSimple(",
                "TanvelStaffScene: the exit dialog opens", "host: onSongLibPlayEnd()",
                "TanvelPlayPracticeScene: \"江上晨曲 第一段\" from \"tanvel_9002.xml\": 5 notes, 1 segments",
                "segment 0 played: 3 stars, score 290, accuracy 100%, best combo 5", "host: onBoutiqueCourseEnd()",
                "/song/challenge/summary", "/song/challenge/songs", "/song/challenge?songId=42",
                "/song/challenge/enter", "challenge run 501 of the whole song, 21 notes",
                "/song/challenge/failed", "run lost at 21%, score 0, next place 3, revive 20 coins",
                "host: onSongChallengeSummaryEnd()", "host: appClose()"));
        expectPictures(pictures, "the classic demo", List.of("scene-LoadingScene", "scene-TanvelScene_iPhone",
                "score-view", "practice-selector", "practice-lane", "practice-card", "challenge-home",
                "song-page", "challenge-run", "challenge-card"));
    }

    static void magic() throws Exception {
        Path pictures = Files.createTempDirectory("tanvel-snapshots");
        Run run = run("--props", "host/desktop-magic.properties", "--script", "host/demo-magic.script",
                "--seconds", "25", "--fast", "--snapshots", pictures.toString());
        expectInOrder(run, "the magic demo", List.of(
                "scene: TanvelScene_Magic enters", "host: playSimple(",
                "opens in the magic score view", "StaffViewLayer: 3 pages shown", "host: onSongLibPlayEnd()",
                "MagicPlayPracticeScene: segment 0 played: 3 stars, score 290, accuracy 100%, best combo 5",
                "host: onBoutiqueCourseEnd()", "host: playSimple(2, 1.0594631", "host: appClose()"));
        expectPictures(pictures, "the magic demo", List.of("magic-home-strike", "magic-score-view",
                "magic-practice", "magic-practice-card"));
    }

    static void failures() throws Exception {
        Path dir = Files.createTempDirectory("tanvel-host-failures");

        Path never = dir.resolve("never.script");
        Files.writeString(never, "wait 1 a line no run prints\n10 back\n");
        Run waited = run("--script", never.toString(), "--seconds", "0.1");
        if (waited.code() != 3 || !waited.has("never.script:1: waited 1.0 s") || !waited.has("which did not show")
                || waited.has("script: 10 back")) {
            fail("a wait that runs out fails the run before the lines after it: " + waited);
        }

        Path bad = dir.resolve("bad.script");
        Files.writeString(bad, "wait soon scene: X enters\n");
        Run refused = run("--script", bad.toString());
        if (refused.code() != 2 || !refused.has("bad.script:1") || !refused.has("the seconds are no number")) {
            fail("a bad wait line stops the run before it starts: " + refused);
        }

        // A port another program holds: the run stops at once and says so.
        try (ServerSocket taken = new ServerSocket(0, 1, InetAddress.getLoopbackAddress())) {
            Path props = dir.resolve("taken.properties");
            String base = "http://127.0.0.1:" + taken.getLocalPort();
            Files.writeString(props, "service.serve=host/catalogue\nservice.http=true\nservice.base=" + base + "\n");
            Run stopped = run("--props", props.toString(), "--seconds", "1");
            if (stopped.code() != 2 || !stopped.has("cannot be served at " + base) || stopped.has("desktop host: loaded")) {
                fail("a catalogue that cannot bind stops the run: " + stopped);
            }
        }

        // An address the library cannot use is refused there, naming it, and the build's stays.
        Path slash = dir.resolve("slash.properties");
        Files.writeString(slash, "service.base=http://127.0.0.1:18080/\n");
        Run kept = run("--props", slash.toString(), "--seconds", "2", "--fast", "--event", "60 callback onSongChallengeSummary");
        if (kept.code() != 0 || !kept.has("the host's service.base \"http://127.0.0.1:18080/\" is no http(s) address")) {
            fail("a service.base with a trailing / is refused by the library: " + kept);
        }

        // Without a display the window is refused with a message.
        List<String> headless = command("--window", "--seconds", "1");
        ProcessBuilder builder = new ProcessBuilder(headless).redirectErrorStream(true);
        builder.environment().remove("DISPLAY");
        Process process = builder.start();
        String out = new String(process.getInputStream().readAllBytes(), StandardCharsets.UTF_8);
        if (process.waitFor() != 2 || !out.contains("--window needs a display")) fail("--window without a display: " + out);
    }

    /**
     * Under a display (xvfb-run): the window shows the home, a click on a
     * string plucks it, and the string's pixels on the screen change.
     */
    static void window() throws Exception {
        // No ad bubble: its timed show and hide would take the click meant for the string.
        Process host = new ProcessBuilder(command("--props", "host/desktop.properties", "--window", "--seconds", "60",
                "--event", "1 set getSystemAds"))
                .redirectErrorStream(true).start();
        LinkedBlockingQueue<String> lines = new LinkedBlockingQueue<>();
        Thread reader = new Thread(() -> {
            try (BufferedReader out = new BufferedReader(new InputStreamReader(host.getInputStream(), StandardCharsets.UTF_8))) {
                for (String line; (line = out.readLine()) != null;) lines.add(line);
            } catch (IOException e) {
                lines.add("reader: " + e);
            }
        });
        reader.setDaemon(true);
        reader.start();
        try {
            Matcher view = Pattern.compile("window: view at (-?\\d+),(-?\\d+) scale ([0-9.Ee-]+)").matcher("");
            if (!awaitLine(lines, view, 30) || !awaitLine(lines, Pattern.compile("scene: TanvelScene_iPhone enters").matcher(""), 30)) {
                fail("the window showed no home");
                return;
            }
            int x0 = Integer.parseInt(view.group(1));
            int y0 = Integer.parseInt(view.group(2));
            double scale = Double.parseDouble(view.group(3));
            // String 10 across the frame at y 958; a tap right of its bridge sounds it as the finger lifts.
            int stringX = (int) Math.round(x0 + 900 * scale);
            int stringY = (int) Math.round(y0 + 958 * scale);
            Robot robot = new Robot();
            Rectangle band = new Rectangle(x0, (int) Math.round(y0 + 930 * scale), (int) Math.round(1080 * scale),
                    (int) Math.round(56 * scale));
            // Unplucked, the band comes to rest (the home's opening animations
            // end): what changes after that is the pluck. A loaded machine
            // steps frames slowly, so the rest is awaited, not timed.
            BufferedImage before = robot.createScreenCapture(band);
            int still = -1;
            for (long deadline = System.nanoTime() + 30_000_000_000L; still != 0 && System.nanoTime() < deadline;) {
                Thread.sleep(300);
                BufferedImage next = robot.createScreenCapture(band);
                still = changedPixels(before, next);
                before = next;
            }
            if (still != 0) fail("string 10 never holds still before it is plucked: " + still + " pixels");
            click(robot, stringX, stringY);
            if (!awaitLine(lines, Pattern.compile("host: playSimple\\(10, ").matcher(""), 10)) {
                fail("the click plucked no string 10");
            }
            int changed = 0;
            for (long deadline = System.nanoTime() + 10_000_000_000L; changed < 20 && System.nanoTime() < deadline;) {
                Thread.sleep(50);
                changed = changedPixels(before, robot.createScreenCapture(band));
            }
            System.out.println("pixels changed on string 10: " + changed + " of " + band.width * band.height);
            if (changed < 20) fail("the plucked string looks as before on the screen");

            // Key 2 hands over the course part, which opens in practice; Escape is the back key.
            robot.keyPress(KeyEvent.VK_2);
            robot.keyRelease(KeyEvent.VK_2);
            if (!awaitLine(lines, Pattern.compile("scene: TanvelPlayPracticeScene enters").matcher(""), 30)) {
                fail("key 2 opened no practice");
            }
            robot.keyPress(KeyEvent.VK_ESCAPE);
            robot.keyRelease(KeyEvent.VK_ESCAPE);
            if (!awaitLine(lines, Pattern.compile("window: back").matcher(""), 10)) fail("Escape was no back key");
        } finally {
            host.destroy();
            if (!host.waitFor(10, TimeUnit.SECONDS)) host.destroyForcibly();
        }
    }

    static int changedPixels(BufferedImage a, BufferedImage b) {
        int changed = 0;
        for (int y = 0; y < a.getHeight(); y++) {
            for (int x = 0; x < a.getWidth(); x++) {
                if (a.getRGB(x, y) != b.getRGB(x, y)) changed++;
            }
        }
        return changed;
    }

    static void click(Robot robot, int x, int y) throws InterruptedException {
        robot.mouseMove(x, y);
        robot.mousePress(InputEvent.BUTTON1_DOWN_MASK);
        Thread.sleep(100);
        robot.mouseRelease(InputEvent.BUTTON1_DOWN_MASK);
    }

    static boolean awaitLine(LinkedBlockingQueue<String> lines, Matcher matcher, int seconds) throws InterruptedException {
        long deadline = System.nanoTime() + seconds * 1_000_000_000L;
        while (System.nanoTime() < deadline) {
            String line = lines.poll(100, TimeUnit.MILLISECONDS);
            if (line == null) continue;
            System.out.println("  host | " + line);
            if (matcher.reset(line).find()) return true;
        }
        return false;
    }
}
