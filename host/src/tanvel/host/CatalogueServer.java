package tanvel.host;

import com.sun.net.httpserver.HttpExchange;
import com.sun.net.httpserver.HttpServer;

import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.net.InetAddress;
import java.net.InetSocketAddress;
import java.net.URI;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;

/**
 * A small offline stand-in for the service, on the loopback address of the
 * service base address: it answers requests and attachment downloads from a
 * catalogue folder (ServiceIndex), so a run needs no network; "${service.base}"
 * in a JSON answer stands for the address it serves at. It never
 * listens on anything but the loopback address.
 */
public final class CatalogueServer implements AutoCloseable {
    static final String BASE_MARK = "${service.base}";
    private final HttpServer server;
    private final Path dir;
    private final String basePath;
    private final boolean echo;
    private final String address;

    private CatalogueServer(HttpServer server, Path dir, String basePath, boolean echo, String address) {
        this.server = server;
        this.address = address;
        this.dir = dir.toAbsolutePath().normalize();
        this.basePath = basePath;
        this.echo = echo;
    }

    /**
     * Serves dir at the base address, which must name a loopback host and a
     * port; port 0 takes a free one (see address()). A port already taken
     * fails here, never later.
     */
    public static CatalogueServer start(String baseAddress, Path dir, boolean echo) throws IOException {
        URI base = URI.create(baseAddress);
        InetAddress host = base.getHost() == null ? null : InetAddress.getByName(base.getHost());
        if (host == null || !host.isLoopbackAddress() || base.getPort() < 0 || !"http".equals(base.getScheme())) {
            throw new IOException("the catalogue serves only http on a loopback address with a port: " + baseAddress);
        }
        String basePath = base.getRawPath() == null ? "" : base.getRawPath();
        if (basePath.endsWith("/")) basePath = basePath.substring(0, basePath.length() - 1);
        HttpServer server = HttpServer.create(new InetSocketAddress(host, base.getPort()), 0);
        String address = "http://" + base.getHost() + ":" + server.getAddress().getPort() + basePath;
        CatalogueServer catalogue = new CatalogueServer(server, dir, basePath, echo, address);
        server.createContext(basePath.isEmpty() ? "/" : basePath, catalogue::answer);
        server.start();
        return catalogue;
    }

    /** The base address it serves at, with the port it bound. */
    public String address() { return address; }

    private void answer(HttpExchange exchange) throws IOException {
        try (exchange) {
            try (InputStream body = exchange.getRequestBody()) {
                body.readAllBytes();
            }
            URI uri = exchange.getRequestURI();
            String path = uri.getRawPath().substring(Math.min(basePath.length(), uri.getRawPath().length()));
            String pathAndQuery = uri.getRawQuery() == null ? path : path + "?" + uri.getRawQuery();
            String method = exchange.getRequestMethod();
            Path file = ServiceIndex.find(dir, method, pathAndQuery);
            if (file == null) {
                log(method + " " + pathAndQuery + " -> 404");
                exchange.sendResponseHeaders(404, -1);
                return;
            }
            byte[] bytes = Files.readAllBytes(file);
            // An answer that names the service's own addresses writes
            // ${service.base}: the port is chosen at the start.
            if (file.getFileName().toString().endsWith(".json")) {
                bytes = new String(bytes, StandardCharsets.UTF_8).replace(BASE_MARK, address).getBytes(StandardCharsets.UTF_8);
            }
            exchange.getResponseHeaders().set("Content-Type", contentType(file));
            exchange.sendResponseHeaders(200, bytes.length);
            try (OutputStream out = exchange.getResponseBody()) {
                out.write(bytes);
            }
            log(method + " " + pathAndQuery + " -> 200 " + dir.relativize(file) + " (" + bytes.length + " bytes)");
        }
    }

    private static String contentType(Path file) {
        String name = file.getFileName().toString();
        if (name.endsWith(".json")) return "application/json; charset=utf-8";
        if (name.endsWith(".xml") || name.endsWith(".musicxml")) return "application/xml";
        return "application/octet-stream";
    }

    private void log(String line) {
        if (echo) System.out.println("catalogue: " + line);
    }

    @Override
    public void close() {
        server.stop(0);
    }
}
