package tanvel.host;

import com.oakenstage.jni.NativeHelper;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.Collections;
import java.util.HashMap;
import java.util.HashSet;
import java.util.Iterator;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.Properties;
import java.util.Set;

/**
 * The desktop stand-in for the app's Java host. It logs every call the
 * library makes, answers the getters from a small properties file (keys are
 * the host method names), and simulates the host's own flows. Everything it
 * sends back to the library is queued and delivered by the frame loop, on the
 * engine's thread, between frame steps: never inside a call from the library,
 * where the library is not ready for it.
 */
public final class DesktopHost {
    private static DesktopHost current = new DesktopHost(new Properties());

    public static DesktopHost get() { return current; }
    public static void install(DesktopHost host) { current = host; }

    /** The defaults the host answers with when its properties say nothing. */
    private static final Map<String, String> DEFAULTS = new LinkedHashMap<>();
    static {
        DEFAULTS.put("getUserId", "-1");
        DEFAULTS.put("getLoginUserPortrait", "0");
        DEFAULTS.put("getLoginUserNickname", "");
        DEFAULTS.put("getUserCoin", "0");
        DEFAULTS.put("homePageType", "0");
        DEFAULTS.put("getCurrentTuning", "0");
        DEFAULTS.put("getCurrentTimbre", "0");
        DEFAULTS.put("isSkillOn", "true");
        DEFAULTS.put("isNoviceNo", "false");
        DEFAULTS.put("getIsInReview", "false");
        DEFAULTS.put("getSongConfDefault", "");
        DEFAULTS.put("getAdTipsLoading", "");
        DEFAULTS.put("getSystemAds", "");
        DEFAULTS.put("getSystemConfigTips", "");
        DEFAULTS.put("getConfigGuide", "");
        DEFAULTS.put("getEdgeTB", "0");
        // Unlike a host without them, ours has its samples at once, so the
        // loading screen can leave on its own.
        DEFAULTS.put("getSoundLoadingProgressNecessary", "100");
        DEFAULTS.put("getSoundLoadingProgressAll", "100");
        DEFAULTS.put("agreement.autoAccept", "true");
        DEFAULTS.put("settings.autoClose", "true");
        DEFAULTS.put("guide.autoComplete", "true");
        DEFAULTS.put("share.result", "success");
        DEFAULTS.put("service.base", "http://127.0.0.1:18080");
        DEFAULTS.put("fixtures.dir", "host/fixtures");
        // true: requests go over HTTP to service.base; false: fixtures.dir answers them.
        DEFAULTS.put("service.http", "false");
        // A catalogue folder the host serves itself at service.base (none when empty).
        DEFAULTS.put("service.serve", "");
        DEFAULTS.put("answer.delayFrames", "1");
        DEFAULTS.put("preload.frames", "0");
    }

    private final Properties settings;
    private final Set<String> throwing = new HashSet<>();
    private final Set<String> nullTexts = new HashSet<>();
    private final List<String> calls = new ArrayList<>();
    private final List<Pending> pending = new ArrayList<>();
    private final Map<Integer, Boolean> liveSounds = new HashMap<>();  // id -> paused
    private boolean echo = true;
    private Runnable beforeEcho = () -> {};
    private long frame;
    private long nextRequestId = 1;
    private int nextSoundId = 1;
    private ServiceClient service;

    private static final class Pending {
        final long dueFrame;
        final String what;
        final Runnable delivery;
        Pending(long dueFrame, String what, Runnable delivery) {
            this.dueFrame = dueFrame;
            this.what = what;
            this.delivery = delivery;
        }
    }

    public DesktopHost(Properties settings) {
        this.settings = settings;
        String names = settings.getProperty("throw.methods", "");
        for (String name : names.split(",")) {
            if (!name.trim().isEmpty()) throwing.add(name.trim());
        }
    }

    public static Properties loadProperties(Path file) throws IOException {
        Properties properties = new Properties();
        try (var reader = Files.newBufferedReader(file, StandardCharsets.UTF_8)) {
            properties.load(reader);
        }
        return properties;
    }

    // ---- settings ----

    public String setting(String key) {
        String value = settings.getProperty(key);
        return value != null ? value : DEFAULTS.getOrDefault(key, "");
    }

    public void set(String key, String value) { settings.setProperty(key, value); }
    /** The text getter of this key answers null, as a real host may. */
    public void answerNull(String key, boolean on) { if (on) nullTexts.add(key); else nullTexts.remove(key); }
    /** The host method of this name throws, as a broken host would. */
    public void throwIn(String name, boolean on) { if (on) throwing.add(name); else throwing.remove(name); }
    public void setEcho(boolean on) { echo = on; }
    /** Runs before each call line is printed (the frame loop prints the library's lines logged so far). */
    public void beforeEcho(Runnable flush) { beforeEcho = flush; }

    private int parseInt(String key, int fallback) {
        try {
            return Integer.parseInt(setting(key).trim());
        } catch (NumberFormatException e) {
            return fallback;
        }
    }

    private boolean parseBool(String key) {
        return Boolean.parseBoolean(setting(key).trim());
    }

    // ---- the call log ----

    /** Every call so far, as "name(args) -> result" or "name(args)". */
    public List<String> calls() { return Collections.unmodifiableList(calls); }
    public void clearCalls() { calls.clear(); }

    static String format(Object value) {
        if (value == null) return "null";
        if (value instanceof String) return "\"" + value + "\"";
        return String.valueOf(value);
    }

    private void record(String name, Object result, boolean hasResult, Object... args) {
        StringBuilder line = new StringBuilder(name).append('(');
        for (int i = 0; i < args.length; i++) {
            if (i > 0) line.append(", ");
            line.append(format(args[i]));
        }
        line.append(')');
        if (hasResult) line.append(" -> ").append(format(result));
        calls.add(line.toString());
        if (echo) {
            beforeEcho.run();
            System.out.println("host: " + line);
        }
    }

    private void maybeThrow(String name) {
        if (throwing.contains(name)) {
            record(name + " throws", null, false);
            throw new IllegalStateException("host method " + name + " failed on purpose");
        }
    }

    // ---- getters and setters ----

    public int intSetting(String name, int fallback) {
        maybeThrow(name);
        int value = parseInt(name, fallback);
        record(name, value, true);
        return value;
    }

    public boolean boolSetting(String name, boolean fallback) {
        maybeThrow(name);
        String text = setting(name).trim();
        boolean value = text.isEmpty() ? fallback : Boolean.parseBoolean(text);
        record(name, value, true);
        return value;
    }

    public String textSetting(String name) {
        maybeThrow(name);
        String value = nullTexts.contains(name) ? null : setting(name);
        record(name, value, true);
        return value;
    }

    /** The two setters change what the matching getter answers. */
    public void storeSetting(String name, String key, int value) {
        maybeThrow(name);
        record(name, null, false, value);
        settings.setProperty(key, Integer.toString(value));
    }

    public int progress(String name) {
        maybeThrow(name);
        int frames = parseInt("preload.frames", 0);
        int value = frames > 0 ? (int) Math.min(100, frame * 100 / frames) : parseInt(name, 100);
        record(name, value, true);
        return value;
    }

    // ---- pages and notices ----

    public void command(String name, Object... args) {
        maybeThrow(name);
        record(name, null, false, args);
    }

    public void showToast(String text) {
        command("showToast", text);
    }

    public void handleAgreement(boolean show) {
        command("handleAgreement", show);
        if (show && parseBool("agreement.autoAccept")) {
            later(1, "onAgreementConfirm", NativeHelper::onAgreementConfirm);
        }
    }

    public void transToSetting() {
        command("transToSetting");
        if (parseBool("settings.autoClose")) later(1, "onSettingEnd", NativeHelper::onSettingEnd);
    }

    public void transToShareApp(String link, String second, String message, String title, String pictureUrl) {
        command("transToShareApp", link, second, message, title, pictureUrl);
        String result = setting("share.result").trim();
        if (result.equals("success")) later(1, "onShareSuccess", NativeHelper::onShareSuccess);
        else if (result.equals("fail")) later(1, "onShareFail", NativeHelper::onShareFail);
    }

    public void onGuideStart(String video, String image, String title, String detail) {
        command("onGuideStart", video, image, title, detail);
        if (parseBool("guide.autoComplete")) later(1, "onVideoGuideComplete", NativeHelper::onVideoGuideComplete);
    }

    public void transToSongLib() {
        command("transToSongLib");
        if (!setting("songlib.digital_audio").isEmpty()) later(1, "onSongLibSelected", this::deliverSongLibPick);
    }

    /** The song of the "songlib." properties, as the host's library would hand it over. */
    private void deliverSongLibPick() {
        NativeHelper.onSongLibSelected(parseLong("songlib.idSong"), setting("songlib.digital_audio"),
                parseLong("songlib.pu_id"), parseLong("songlib.boutiqueCourseId"), 0f,
                parseInt("songlib.favorite", 0), 0, 0, 0, 0,
                setting("songlib.name"), setting("songlib.sub_name"), setting("songlib.video_link"),
                setting("songlib.segment"), "", setting("songlib.grouping_tags"),
                parseInt("songlib.version_code", 0), parseInt("songlib.challenge", 0),
                parseInt("songlib.difficulty", 0));
    }

    /** A part of a song as the host's course pages would hand it over ("songpart." properties). */
    private void deliverSongPartPick() {
        NativeHelper.onSongPartSelected(parseInt("songpart.mode", 0), parseLong("songpart.part"),
                setting("songpart.partText1"), setting("songpart.partText2"), setting("songpart.partText3"),
                setting("songpart.digital_audio"), parseLong("songpart.pu_id"), parseLong("songpart.boutiqueCourseId"),
                setting("songpart.name"), setting("songpart.segment"), parseInt("songpart.version_code", 0));
    }

    private long parseLong(String key) {
        try {
            return Long.parseLong(setting(key).trim());
        } catch (NumberFormatException e) {
            return 0;
        }
    }

    // ---- service requests ----

    /** Ids are unique and never 0: 0 would make every answer drop. */
    public long startRequest(String name, String method, long handle, String url, String tag, String body) {
        maybeThrow(name);
        long id = nextRequestId++;
        if (body == null) record(name, id, true, handle, url, tag);
        else record(name, id, true, handle, url, tag, body);
        // The handle, id, url and tag go back exactly as received.
        Runnable failed = () -> NativeHelper.onRequestFailed(handle, id, url, tag, false);
        if (parseBool("service.http")) {
            service().send(url, body, text -> NativeHelper.onRequestSuccess(handle, id, url, tag, text, false), failed);
            return id;
        }
        String answer = fixtureFor(method, url);
        int delay = Math.max(1, parseInt("answer.delayFrames", 1));
        if (answer != null) {
            later(delay, "onRequestSuccess " + url, () -> NativeHelper.onRequestSuccess(handle, id, url, tag, answer, false));
        } else {
            later(delay, "onRequestFailed " + url, failed);
        }
        return id;
    }

    private ServiceClient service() {
        if (service == null) service = new ServiceClient(echo);
        return service;
    }

    /**
     * fixtures.dir/index.txt maps "METHOD /path?query file" (the part after
     * the service base address); an entry without the query serves any query.
     */
    String fixtureFor(String method, String url) {
        String base = setting("service.base");
        if (url == null || !url.startsWith(base)) return null;
        try {
            Path fixture = ServiceIndex.find(Paths.get(setting("fixtures.dir")), method, url.substring(base.length()));
            return fixture == null ? null : new String(Files.readAllBytes(fixture), StandardCharsets.UTF_8);
        } catch (IOException e) {
            System.out.println("host: fixture not readable for " + url + ": " + e.getMessage());
            return null;
        }
    }

    // ---- voices ----

    public int playSimple(int sampleIndex, float pitch, float volume, boolean tremolo) {
        maybeThrow("playSimple");
        int id = nextSoundId++;
        liveSounds.put(id, false);
        record("playSimple", id, true, sampleIndex, pitch, volume, tremolo);
        return id;
    }

    /** Commands for unknown or finished voices are logged and ignored. */
    public void soundCommand(String name, int soundId, float value) {
        command(name, soundId, value);
    }

    public void stopSound(int soundId) {
        command("stopSound", soundId);
        liveSounds.remove(soundId);
    }

    /** Nothing resumes a paused voice: the library never asks. */
    public void pauseSoundAll() {
        command("pauseSoundAll");
        liveSounds.replaceAll((id, paused) -> true);
    }

    public int liveSoundCount() { return liveSounds.size(); }

    // ---- delivery ----

    private void later(int frames, String what, Runnable delivery) {
        pending.add(new Pending(frame + frames, what, delivery));
    }

    /** Queues a callback by name for the next frame; false when the name is unknown. */
    public boolean fireCallback(String name) {
        Runnable delivery;
        switch (name) {
            case "onAgreementConfirm": delivery = NativeHelper::onAgreementConfirm; break;
            case "onSettingEnd": delivery = NativeHelper::onSettingEnd; break;
            case "showSkillLoading": delivery = NativeHelper::showSkillLoading; break;
            case "onSystemConfigLoaded": delivery = NativeHelper::onSystemConfigLoaded; break;
            case "onVideoGuideComplete": delivery = NativeHelper::onVideoGuideComplete; break;
            case "onShareSuccess": delivery = NativeHelper::onShareSuccess; break;
            case "onShareFail": delivery = NativeHelper::onShareFail; break;
            case "onSongChallengeSummary": delivery = NativeHelper::onSongChallengeSummary; break;
            case "onSongLibSelected": delivery = this::deliverSongLibPick; break;
            case "onSongPartSelected": delivery = this::deliverSongPartPick; break;
            default: return false;
        }
        later(0, name, delivery);
        return true;
    }

    public long frame() { return frame; }

    /**
     * Counts a new frame and runs what is due by then, in the order it was
     * queued. Deliveries queued meanwhile wait for a later frame.
     */
    public void deliverDue() {
        frame++;
        List<Pending> due = new ArrayList<>();
        for (Iterator<Pending> it = pending.iterator(); it.hasNext();) {
            Pending p = it.next();
            if (p.dueFrame <= frame) {
                due.add(p);
                it.remove();
            }
        }
        for (Pending p : due) {
            if (echo) System.out.println("host: deliver " + p.what);
            p.delivery.run();
        }
        // Answers that came over the network since the last frame.
        if (service != null) {
            List<Runnable> arrived = new ArrayList<>();
            service.takeArrived(arrived);
            for (Runnable answer : arrived) answer.run();
        }
    }
}
