package com.oakenstage.jni;

/**
 * The library's callbacks, exported natives of libtanvel.so. Never overload
 * one: that would switch JNI to mangled names the library does not export.
 */
public final class NativeHelper {
    private NativeHelper() {}

    public static native void onRequestSuccess(long handle, long requestId, String url, String tag, String body, boolean flag);
    public static native void onRequestFailed(long handle, long requestId, String url, String tag, boolean flag);
    public static native void onAgreementConfirm();
    public static native void onSongPartSelected(int mode, long part, String partText1, String partText2, String partText3,
            String digitalAudio, long puId, long boutiqueCourseId, String name, String segment, int versionCode);
    public static native void onSongLibSelected(long idSong, String digitalAudio, long puId, long boutiqueCourseId,
            float unusedFloat, int favorite, int unused1, int unused2, int unused3, int unused4,
            String name, String subName, String videoLink, String segment, String unusedText, String groupingTags,
            int versionCode, int challenge, int difficulty);
    public static native void onSettingEnd();
    public static native void showSkillLoading();
    public static native void onSystemConfigLoaded();
    public static native void onVideoGuideComplete();
    public static native void onShareSuccess();
    public static native void onShareFail();
    public static native void onSongChallengeSummary();
}
