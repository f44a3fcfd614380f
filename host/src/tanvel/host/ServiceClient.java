package tanvel.host;

import java.net.URI;
import java.net.http.HttpClient;
import java.net.http.HttpRequest;
import java.net.http.HttpResponse;
import java.nio.charset.StandardCharsets;
import java.time.Duration;
import java.util.List;
import java.util.concurrent.ConcurrentLinkedQueue;
import java.util.function.Consumer;

/**
 * Performs the service's requests as the app's host does: over HTTP, on the
 * HTTP client's own threads. A finished request only queues its outcome;
 * the frame loop takes the queue and delivers it on the engine's thread.
 */
final class ServiceClient {
    private static final Duration CONNECT_TIMEOUT = Duration.ofSeconds(15);
    private static final Duration REQUEST_TIMEOUT = Duration.ofSeconds(30);

    private final HttpClient client = HttpClient.newBuilder()
            .connectTimeout(CONNECT_TIMEOUT)
            .followRedirects(HttpClient.Redirect.NEVER)
            .build();
    private final ConcurrentLinkedQueue<Runnable> arrived = new ConcurrentLinkedQueue<>();
    private final boolean echo;

    ServiceClient(boolean echo) {
        this.echo = echo;
    }

    /**
     * Sends a GET (body null) or a POST with a JSON body. A 2xx answer goes to
     * onSuccess with its body; any other status, a transport failure or a URL
     * that is not http(s) goes to onFailure.
     */
    void send(String url, String body, Consumer<String> onSuccess, Runnable onFailure) {
        String method = body == null ? "GET" : "POST";
        HttpRequest request;
        try {
            URI uri = URI.create(url);
            String scheme = uri.getScheme();
            if (!"http".equals(scheme) && !"https".equals(scheme)) throw new IllegalArgumentException("scheme " + scheme);
            HttpRequest.Builder builder = HttpRequest.newBuilder(uri).timeout(REQUEST_TIMEOUT);
            if (body == null) {
                builder.GET();
            } else {
                builder.header("Content-Type", "application/json; charset=utf-8")
                        .POST(HttpRequest.BodyPublishers.ofString(body, StandardCharsets.UTF_8));
            }
            request = builder.build();
        } catch (IllegalArgumentException | NullPointerException e) {
            log(method + " " + url + " -> not sent: " + e.getMessage());
            arrived.add(onFailure);
            return;
        }
        client.sendAsync(request, HttpResponse.BodyHandlers.ofString(StandardCharsets.UTF_8))
                .whenComplete((response, error) -> {
                    if (error != null) {
                        arrived.add(() -> {
                            log(method + " " + url + " -> failed: " + error);
                            onFailure.run();
                        });
                    } else if (response.statusCode() / 100 != 2) {
                        arrived.add(() -> {
                            log(method + " " + url + " -> " + response.statusCode());
                            onFailure.run();
                        });
                    } else {
                        // Logged as it is handed over, so the line shows where the library gets it.
                        String text = response.body();
                        int status = response.statusCode();
                        arrived.add(() -> {
                            log(method + " " + url + " -> " + status + " (" + text.length() + " chars)");
                            onSuccess.accept(text);
                        });
                    }
                });
    }

    /** Moves the outcomes that arrived so far, in arrival order, to the list. */
    void takeArrived(List<Runnable> into) {
        for (Runnable outcome; (outcome = arrived.poll()) != null;) into.add(outcome);
    }

    private void log(String line) {
        if (echo) System.out.println("host: service " + line);
    }
}
