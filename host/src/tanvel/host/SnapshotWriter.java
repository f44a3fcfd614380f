package tanvel.host;

import tanvel.engine.EngineNative;

import javax.imageio.ImageIO;
import java.awt.image.BufferedImage;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.Iterator;
import java.util.List;
import java.util.Map;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

/**
 * Pictures of the run (--snapshots DIR): a PNG of the frame a few frames after
 * each scene enters ("scene-NAME.png", "scene-NAME-2.png" the second time),
 * and one at each script line "snapshot NAME" ("NAME.png"), drawn at the end
 * of that frame.
 */
final class SnapshotWriter {
    /** Long enough for a new scene's first layout and its opening actions to show. */
    static final int FRAMES_AFTER_ENTRY = 10;
    private static final Pattern ENTERS = Pattern.compile("^scene: (\\S+) enters$");
    private static final Pattern NAME = Pattern.compile("[A-Za-z0-9][A-Za-z0-9_.-]*");

    private final Path dir;
    private final int width;
    private final int height;
    private final int[] argb;
    private final Map<String, Integer> entries = new HashMap<>();
    private final List<Due> due = new ArrayList<>();

    private record Due(long frame, String name) {}

    SnapshotWriter(Path dir, int width, int height) throws IOException {
        this.dir = dir;
        this.width = width;
        this.height = height;
        this.argb = new int[width * height];
        Files.createDirectories(dir);
    }

    /** A name that stays a file of the folder: letters, digits, "_", "-" and ".". */
    static boolean goodName(String name) {
        return NAME.matcher(name).matches() && !name.contains("..");
    }

    /** The picture at the end of this frame. */
    void request(String name, long frame) {
        if (!goodName(name)) {
            System.out.println("snapshot: \"" + name + "\" is no file name (letters, digits, _ - .); none written");
            return;
        }
        due.add(new Due(frame, name));
    }

    void saw(List<String> lines, long frame) {
        for (String line : lines) {
            Matcher m = ENTERS.matcher(line);
            if (!m.matches()) continue;
            int count = entries.merge(m.group(1), 1, Integer::sum);
            request("scene-" + m.group(1) + (count > 1 ? "-" + count : ""), frame + FRAMES_AFTER_ENTRY);
        }
    }

    /** Writes the pictures due by this frame. */
    void afterFrame(long frame) {
        for (Iterator<Due> it = due.iterator(); it.hasNext();) {
            Due next = it.next();
            if (next.frame() > frame) continue;
            it.remove();
            write(next.name());
        }
    }

    private void write(String name) {
        Path file = dir.resolve(name + ".png");
        if (!EngineNative.drawFrame(argb, width, height)) {
            System.out.println("snapshot: " + file + " not written: the engine drew no frame");
            return;
        }
        BufferedImage image = new BufferedImage(width, height, BufferedImage.TYPE_INT_RGB);
        image.setRGB(0, 0, width, height, argb, 0, width);
        try {
            ImageIO.write(image, "png", file.toFile());
            System.out.println("snapshot: " + file);
        } catch (IOException e) {
            System.out.println("snapshot: " + file + " not written: " + e.getMessage());
        }
    }
}
