package tanvel.jvmtest;

import com.oakenstage.jni.NativeHelper;
import tanvel.engine.EngineNative;
import tanvel.host.CatalogueServer;
import tanvel.host.DesktopHost;

import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collections;
import java.util.List;
import java.util.Properties;

/**
 * The library in a real JVM with the Java host: every host method resolves
 * with its exact signature and is reached through the bridge, every callback
 * native links and receives each argument in its place, texts cross both ways
 * intact, and a host that lacks a method or throws leaves the library on its
 * defaults.
 *
 * Arguments: full|reduced path/to/libtanvel.so path/to/libtanvel_jvmtest.so fixtures/dir
 */
public final class JvmHostTest {
    static native String[] unresolvedHostMethods();
    static native String[] callEveryOperation();
    static native String[] probeDefaults();
    static native long startGet(long handle, String url, String tag);
    static native void showToast(byte[] utf8);
    static native int userIdFromOtherThread();
    static native byte[] nickname();
    static native int manyCalls(int count);
    static native void recordCallbacks();
    static native String[] takeCallbacks();
    static native long[] openRequest(String url);
    static native String closeRequest();

    /** The methods the reduced JniHelper leaves out. */
    static final List<String> REDUCED_AWAY = Arrays.asList(
            "showToast(Ljava/lang/String;)V", "getUserId()I", "isSkillOn()Z",
            "startGetRequest(JLjava/lang/String;Ljava/lang/String;)J", "playSimple(IFFZ)I");

    private static int passed;
    private static int failed;

    interface Check {
        void run() throws Exception;
    }

    static void check(String name, Check body) {
        try {
            body.run();
            passed++;
            System.out.println("ok     " + name);
        } catch (Throwable t) {
            failed++;
            System.out.println("FAILED " + name + ": " + t);
        }
    }

    static void expectEqual(Object expected, Object actual, String what) {
        if (!expected.equals(actual)) {
            throw new AssertionError(what + "\n  expected: " + expected + "\n  actual:   " + actual);
        }
    }

    static String hex(byte[] bytes) {
        StringBuilder out = new StringBuilder("x");
        for (byte b : bytes) out.append(String.format("%02x", b & 0xff));
        return out.toString();
    }

    static String hex(String text) {
        return hex(text.getBytes(StandardCharsets.UTF_8));
    }

    static byte[] bytes(int... values) {
        byte[] out = new byte[values.length];
        for (int i = 0; i < values.length; i++) out[i] = (byte) values[i];
        return out;
    }

    /** A callback record as the natives render it: texts as hex bytes. */
    static String rec(Object... words) {
        StringBuilder line = new StringBuilder();
        for (Object word : words) {
            if (line.length() > 0) line.append(' ');
            line.append(word instanceof String && line.length() > 0 ? hex((String) word) : String.valueOf(word));
        }
        return line.toString();
    }

    static Properties settings() {
        Properties p = new Properties();
        p.setProperty("getIsInReview", "true");
        p.setProperty("getAdTipsLoading", "tips");
        p.setProperty("getSystemAds", "{\"home\":[{\"title\":\"广告\"}]}");
        p.setProperty("getUserId", "1001");
        p.setProperty("getSystemConfigTips", "{\"home\":[]}");
        p.setProperty("getConfigGuide", "{\"courseId\":1}");
        p.setProperty("homePageType", "2");
        p.setProperty("isNoviceNo", "true");
        p.setProperty("isSkillOn", "false");
        p.setProperty("getCurrentTimbre", "3");
        p.setProperty("getCurrentTuning", "9");
        p.setProperty("getSongConfDefault", "segment");
        p.setProperty("getUserCoin", "380");
        p.setProperty("getLoginUserPortrait", "4063833");
        p.setProperty("getLoginUserNickname", "古筝🎵");
        p.setProperty("getEdgeTB", "96");
        p.setProperty("getSoundLoadingProgressNecessary", "55");
        p.setProperty("getSoundLoadingProgressAll", "66");
        return p;
    }

    public static void main(String[] args) {
        String mode = args[0];
        DesktopHost host = new DesktopHost(settings());
        host.setEcho(false);
        DesktopHost.install(host);
        check("the library and the test natives load", () -> {
            System.load(args[1]);
            System.load(args[2]);
        });
        host.set("fixtures.dir", args[3]);
        if (mode.equals("full")) {
            full(host);
            engineEntries(host);
        } else {
            reduced(host);
        }
        System.out.println(passed + " passed, " + failed + " failed");
        System.exit(failed == 0 ? 0 : 1);
    }

    static void full(DesktopHost host) {
        check("every host method resolves with its exact signature", () ->
                expectEqual(List.of(), Arrays.asList(unresolvedHostMethods()), "unresolved"));

        check("every operation reaches the host with its arguments in order", () -> {
            host.clearCalls();
            List<String> results = Arrays.asList(callEveryOperation());
            List<String> expected = List.of(
                    "transToLessonHall(0)", "transToSetting()", "transToSongLib()", "transToShop()",
                    "transToShortLink(\"http://127.0.0.1:18080/web/tasks/challenge\")", "transToLogin()",
                    "transToShareApp(\"link\", \"\", \"message\", \"title\", \"picture\")",
                    "onUmengEvent(\"SongsTool\", \"fold\")", "onSongLibPlayEnd()", "showToast(\"toast\")",
                    "handleSimpleRecommendPW(\"SONG\", 42)", "cancelSimpleRecommendPW()", "hideLoadingHolder()",
                    "handleAgreement(true)", "onBoutiqueCourseEnd()", "onSongChallengeSummaryEnd()", "appClose()",
                    "onGuideStart(\"video\", \"image\", \"title\", \"detail\")",
                    "getIsInReview() -> true", "getAdTipsLoading() -> \"tips\"",
                    "getSystemAds() -> \"{\"home\":[{\"title\":\"广告\"}]}\"", "getUserId() -> 1001",
                    "getSystemConfigTips() -> \"{\"home\":[]}\"", "getConfigGuide() -> \"{\"courseId\":1}\"",
                    "homePageType() -> 2", "setHomePageType(1)", "isNoviceNo() -> true", "isSkillOn() -> false",
                    "getCurrentTimbre() -> 3", "getCurrentTuning() -> 9", "getSongConfDefault() -> \"segment\"",
                    "getUserCoin() -> 380", "setUserCoin(381)", "getLoginUserPortrait() -> 4063833",
                    "getLoginUserNickname() -> \"古筝🎵\"", "getEdgeTB() -> 96",
                    "startGetRequest(7, \"http://127.0.0.1:18080/song?id=42\", \"TAG_SONG\") -> 1",
                    "startPostRequest(8, \"http://127.0.0.1:18080/song/challenge/enter\", \"challengeEnter\", "
                            + "\"{\"props\":[],\"userId\":1001}\") -> 2",
                    "playSimple(3, 1.25, 0.75, true) -> 1", "setSoundVolume(1, 0.5)", "setSoundPitch(1, 1.5)",
                    "stopSound(1)", "pauseSoundAll()", "resumeSoundAll()",
                    "getSoundLoadingProgressNecessary() -> 55", "getSoundLoadingProgressAll() -> 66");
            expectEqual(expected, host.calls(), "host calls");
            expectEqual(List.of(
                    "getIsConfigSynced=1", "getIsInReview=1", "getAdTipsLoading=" + hex("tips"),
                    "getSystemAds=" + hex("{\"home\":[{\"title\":\"广告\"}]}"), "getUserId=1001",
                    "getSystemConfigTips=" + hex("{\"home\":[]}"), "getConfigGuide=" + hex("{\"courseId\":1}"),
                    "homePageType=2", "isNoviceNo=1", "isSkillOn=0", "getCurrentTimbre=3", "getCurrentTuning=9",
                    "getSongConfDefault=" + hex("segment"), "getUserCoin=380", "getLoginUserPortrait=4063833",
                    "getLoginUserNickname=" + hex("古筝🎵"), "getUnsafeHeight=96", "startGetRequest=1",
                    "startPostRequest=2", "playSimple=1", "getSoundLoadingProgressNecessary=55",
                    "getSoundLoadingProgressAll=66"), results, "results in the library");
            expectEqual("1", host.setting("homePageType"), "setHomePageType keeps the value");
            expectEqual("381", host.setting("getUserCoin"), "setUserCoin keeps the value");
        });

        check("texts reach the host intact, cut at NUL, invalid bytes as U+FFFD", () -> {
            Object[][] cases = {
                    {bytes(), ""},
                    {bytes('a', 0, 'b'), "a"},
                    {"中文古筝".getBytes(StandardCharsets.UTF_8), "中文古筝"},
                    {bytes(0xF0, 0x9F, 0x8E, 0xB5), "\uD83C\uDFB5"},
                    {bytes(0xFF), "\uFFFD"},
                    {bytes('o', 'k', 0xF0, 0x9F), "ok\uFFFD"},
                    {bytes(0xC0, 0xAF), "\uFFFD\uFFFD"},
            };
            for (Object[] c : cases) {
                host.clearCalls();
                showToast((byte[]) c[0]);
                expectEqual(List.of("showToast(\"" + c[1] + "\")"), host.calls(), "toast of " + hex((byte[]) c[0]));
            }
        });

        check("texts from the host reach the library intact; null reads as empty", () -> {
            Object[][] cases = {
                    {"", bytes()},
                    {"a\u0000b", bytes('a', 0, 'b')},
                    {"中文", "中文".getBytes(StandardCharsets.UTF_8)},
                    {"\uD83C\uDFB5", bytes(0xF0, 0x9F, 0x8E, 0xB5)},
                    {"\uD83Cx", bytes(0xEF, 0xBF, 0xBD, 'x')},
                    {"x\uDFB5", bytes('x', 0xEF, 0xBF, 0xBD)},
            };
            for (Object[] c : cases) {
                host.set("getLoginUserNickname", (String) c[0]);
                expectEqual(hex((byte[]) c[1]), hex(nickname()), "nickname " + c[0]);
            }
            host.answerNull("getLoginUserNickname", true);
            expectEqual(hex(bytes()), hex(nickname()), "null nickname");
            host.answerNull("getLoginUserNickname", false);
        });

        check("a thread without a JNI environment gets the default and is not attached", () -> {
            host.clearCalls();
            expectEqual(-1, userIdFromOtherThread(), "user id from another thread");
            expectEqual(List.of(), host.calls(), "what reached the host");
        });

        check("thousands of host calls inside one native call", () -> {
            host.set("getLoginUserNickname", "古筝");
            expectEqual(5000, manyCalls(5000), "calls that saw the host's values");
        });

        check("every callback native links and gets each argument in its place", () -> {
            recordCallbacks();
            NativeHelper.onRequestSuccess(5_000_000_000L, 6_000_000_001L, "http://127.0.0.1:18080/song?id=42",
                    "TAG_SONG", "{\"name\":\"中文🎵\"}", true);
            NativeHelper.onRequestFailed(-1L, 0L, "u\uD83C", null, false);
            NativeHelper.onAgreementConfirm();
            NativeHelper.onSongPartSelected(2, 3_000_000_000_003L, "p1", "p2", "p3", "da4",
                    5_000_000_000_005L, 6_000_000_000_006L, "n7", "s8", 9);
            NativeHelper.onSongLibSelected(1_000_000_000_001L, "da2", 3_000_000_000_003L, 4_000_000_000_004L,
                    5.5f, 6, 7, 8, 9, 10, "n11", "s12", "v13", "g14", "u15", "t16", 17, 18, 19);
            NativeHelper.onSettingEnd();
            NativeHelper.showSkillLoading();
            NativeHelper.onSystemConfigLoaded();
            NativeHelper.onVideoGuideComplete();
            NativeHelper.onShareSuccess();
            NativeHelper.onShareFail();
            NativeHelper.onSongChallengeSummary();
            expectEqual(List.of(
                    rec("onRequestSuccess", 5_000_000_000L, 6_000_000_001L, "http://127.0.0.1:18080/song?id=42",
                            "TAG_SONG", "{\"name\":\"中文🎵\"}", true),
                    "onRequestFailed -1 0 x75efbfbd x false",
                    "onAgreementConfirm",
                    rec("onSongPartSelected", 2, 3_000_000_000_003L, "p1", "p2", "p3", "da4",
                            5_000_000_000_005L, 6_000_000_000_006L, "n7", "s8", 9),
                    rec("onSongLibSelected", 1_000_000_000_001L, "da2", 3_000_000_000_003L, 4_000_000_000_004L,
                            5.5f, 6, 7, 8, 9, 10, "n11", "s12", "v13", "g14", "u15", "t16", 17, 18, 19),
                    "onSettingEnd", "showSkillLoading", "onSystemConfigLoaded", "onVideoGuideComplete",
                    "onShareSuccess", "onShareFail", "onSongChallengeSummary"),
                    Arrays.asList(takeCallbacks()), "callbacks");
        });

        check("the desktop host's own flows answer at the next frame, in order", () -> {
            recordCallbacks();
            takeCallbacks();
            host.deliverDue();
            expectEqual(List.of("onSettingEnd", "onShareSuccess", "onAgreementConfirm", "onVideoGuideComplete",
                    rec("onRequestSuccess", 7L, 1L, "http://127.0.0.1:18080/song?id=42", "TAG_SONG",
                            "{\"errorCode\":0,\"song\":{\"name\":\"渔舟唱晚\"}}", false),
                    rec("onRequestFailed", 8L, 2L, "http://127.0.0.1:18080/song/challenge/enter", "challengeEnter",
                            false)),
                    Arrays.asList(takeCallbacks()), "what the operations above set going");
        });

        check("the desktop host answers requests later, from its fixtures, echoing what it got", () -> {
            String summary = "http://127.0.0.1:18080/song/challenge/summary?instrument=32";
            String song = "http://127.0.0.1:18080/song?id=42";
            String unknown = "http://127.0.0.1:18080/song/pu?puId=3";
            long first = startGet(101L, summary, "challengeSummary");
            long second = startGet(102L, song, "TAG_SONG");
            long third = startGet(103L, unknown, "TAG_STAFF");
            if (first <= 0 || second <= first || third <= second) {
                throw new AssertionError("ids must be unique, rising and never 0: " + first + ", " + second + ", " + third);
            }
            expectEqual(List.of(), Arrays.asList(takeCallbacks()), "nothing is answered inside the start");
            host.deliverDue();
            expectEqual(List.of(
                    rec("onRequestSuccess", 101L, first, summary, "challengeSummary",
                            "{\"errorCode\":0,\"summary\":{\"id\":7}}", false),
                    rec("onRequestSuccess", 102L, second, song, "TAG_SONG",
                            "{\"errorCode\":0,\"song\":{\"name\":\"渔舟唱晚\"}}", false),
                    rec("onRequestFailed", 103L, third, unknown, "TAG_STAFF", false)),
                    Arrays.asList(takeCallbacks()), "answers at the next frame");
        });

        check("a host method that throws leaves the library on its defaults", () -> {
            for (String name : List.of("showToast", "getUserId", "isSkillOn", "startGetRequest", "playSimple")) {
                host.throwIn(name, true);
            }
            expectEqual(List.of("getUserId=-1", "isSkillOn=1", "startGetRequest=missing", "playSimple=missing",
                    "getCurrentTuning=9"), Arrays.asList(probeDefaults()), "results");
            // Reaching this line means no exception was left pending for Java.
            for (String name : List.of("showToast", "getUserId", "isSkillOn", "startGetRequest", "playSimple")) {
                host.throwIn(name, false);
            }
            expectEqual(List.of("getUserId=1001", "isSkillOn=0", "startGetRequest=6", "playSimple=2",
                    "getCurrentTuning=9"), Arrays.asList(probeDefaults()), "results once the host recovers");
        });

        check("over HTTP the host's own catalogue answers with its own address, and answers arrive on the frame loop", () -> {
            Path dir = Files.createTempDirectory("tanvel-catalogue");
            Files.writeString(dir.resolve("index.txt"), "GET /song?id=42 song.json\n");
            Files.writeString(dir.resolve("song.json"), "{\"errorCode\":0,\"song\":{\"name\":\"渔舟唱晚\",\"img\":\"${service.base}/p.png\"}}");
            // Port 0: a free port, so that runs side by side never meet.
            CatalogueServer catalogue = CatalogueServer.start("http://127.0.0.1:0", dir, false);
            String base = catalogue.address();
            String song = base + "/song?id=42";
            String unknown = base + "/song/pu?puId=3";
            String notHttp = "file:///etc/hostname";
            // Answers still due from the checks above go first.
            for (int i = 0; i < 5; i++) host.deliverDue();
            takeCallbacks();
            host.set("service.http", "true");
            host.set("service.base", base);
            try {
                long first = startGet(301L, song, "TAG_SONG");
                long second = startGet(302L, unknown, "TAG_STAFF");
                long third = startGet(303L, notHttp, "TAG_X");
                expectEqual(List.of(), Arrays.asList(takeCallbacks()), "nothing is answered inside the start");
                List<String> answers = new ArrayList<>();
                long deadline = System.nanoTime() + 20_000_000_000L;
                while (answers.size() < 3 && System.nanoTime() < deadline) {
                    host.deliverDue();
                    answers.addAll(Arrays.asList(takeCallbacks()));
                    Thread.sleep(5);
                }
                List<String> expected = new ArrayList<>(List.of(
                        rec("onRequestSuccess", 301L, first, song, "TAG_SONG",
                                "{\"errorCode\":0,\"song\":{\"name\":\"渔舟唱晚\",\"img\":\"" + base + "/p.png\"}}", false),
                        rec("onRequestFailed", 302L, second, unknown, "TAG_STAFF", false),
                        rec("onRequestFailed", 303L, third, notHttp, "TAG_X", false)));
                Collections.sort(expected);
                Collections.sort(answers);
                expectEqual(expected, answers, "answers, in any order of arrival");
            } finally {
                catalogue.close();
                host.set("service.http", "false");
                host.set("service.base", "http://127.0.0.1:18080");
            }
        });

        check("a service answer nested 17,000 deep reaches its request as a failure or an array", () -> {
            String url = "http://127.0.0.1:18080/song/challenge/summary?instrument=32";
            String open = "[".repeat(17000);
            for (String body : List.of(open, open + "]".repeat(17000))) {
                long[] ids = openRequest(url);
                NativeHelper.onRequestSuccess(ids[0], ids[1], url, "TAG_DEPTH", body, false);
                expectEqual(body.endsWith("]") ? "finished array" : "failed", closeRequest(), "outcome");
            }
            // The host's own answers to these starts find no request any more.
            recordCallbacks();
            host.deliverDue();
            takeCallbacks();
        });
    }

    static void engineEntries(DesktopHost host) {
        check("the app starts on the loading scene, hands over to the home the settings name, and hears the host's events", () -> {
            host.clearCalls();
            host.set("homePageType", "2");
            String writable = Files.createTempDirectory("tanvel-jvmtest") + "/";
            EngineNative.start(1080, 1920, "", writable);
            // The preload at 55 % holds the loading scene, agreement or not.
            for (int i = 0; i < 40; i++) {
                host.deliverDue();
                EngineNative.step(1f / 60f);
            }
            if (host.calls().contains("homePageType() -> 2")) throw new AssertionError("left before the preload ended");
            host.set("getSoundLoadingProgressNecessary", "100");
            for (int i = 0; i < 3; i++) {
                host.deliverDue();
                EngineNative.step(1f / 60f);
            }
            EngineNative.touches(EngineNative.TOUCH_BEGAN, new int[] {1}, new float[] {540f}, new float[] {960f});
            EngineNative.touches(EngineNative.TOUCH_ENDED, new int[] {1}, new float[] {540f}, new float[] {960f});
            EngineNative.touches(EngineNative.TOUCH_ENDED, new int[] {1, 2}, new float[] {1f}, new float[] {1f});
            for (int press = 0; press < 2; press++) {
                EngineNative.key(EngineNative.KEY_BACK, true);
                EngineNative.key(EngineNative.KEY_BACK, false);
            }
            EngineNative.background();
            EngineNative.step(1f / 60f);
            EngineNative.foreground();
            EngineNative.step(1f / 60f);
            EngineNative.stop();
            host.set("getSoundLoadingProgressNecessary", "55");
            List<String> calls = host.calls();
            int from = 0;
            for (String expected : List.of("getEdgeTB() -> 96", "hideLoadingHolder()", "handleAgreement(true)",
                    "onUmengEvent(\"HomeLoading\", \"\")", "homePageType() -> 2", "onUmengEvent(\"HomeEnter\", \"\")",
                    "showToast(\"再次点击返回键退出\")", "appClose()", "pauseSoundAll()")) {
                int at = calls.subList(from, calls.size()).indexOf(expected);
                if (at < 0) throw new AssertionError("no " + expected + " after call " + from + " in " + calls);
                from += at + 1;
            }
        });
    }

    static void reduced(DesktopHost host) {
        check("the reduced host lacks exactly the methods left out", () ->
                expectEqual(REDUCED_AWAY, Arrays.asList(unresolvedHostMethods()), "unresolved"));
        check("missing methods are no-ops with the defaults", () -> {
            host.clearCalls();
            expectEqual(List.of("getUserId=-1", "isSkillOn=1", "startGetRequest=missing", "playSimple=missing",
                    "getCurrentTuning=9"), Arrays.asList(probeDefaults()), "results");
            expectEqual(List.of("getCurrentTuning() -> 9"), host.calls(), "what reached the host");
        });
    }
}
