package tanvel.host;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;

/**
 * The answer files of a folder, found through its index.txt: lines
 * "METHOD /path?query file", the part of a URL after the service base
 * address. An exact line wins; a line without the query serves any query.
 * A file named outside the folder is never served.
 */
final class ServiceIndex {
    private ServiceIndex() {}

    /** The answer file for a request, or null when the index names none. */
    static Path find(Path dir, String method, String pathAndQuery) throws IOException {
        Path index = dir.resolve("index.txt");
        if (!Files.isRegularFile(index)) return null;
        int query = pathAndQuery.indexOf('?');
        String path = query >= 0 ? pathAndQuery.substring(0, query) : pathAndQuery;
        String exact = null;
        String byPath = null;
        for (String line : Files.readAllLines(index, StandardCharsets.UTF_8)) {
            String[] parts = line.trim().split("\\s+");
            if (parts.length != 3 || parts[0].startsWith("#") || !parts[0].equals(method)) continue;
            if (parts[1].equals(pathAndQuery) && exact == null) exact = parts[2];
            if (parts[1].equals(path) && byPath == null) byPath = parts[2];
        }
        String file = exact != null ? exact : byPath;
        if (file == null) return null;
        Path root = dir.toAbsolutePath().normalize();
        Path answer = root.resolve(file).normalize();
        return answer.startsWith(root) && Files.isRegularFile(answer) ? answer : null;
    }
}
