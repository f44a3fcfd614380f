package com.oakenstage.jni;

import tanvel.host.DesktopHost;

/**
 * A host that lacks some methods (showToast, getUserId, isSkillOn,
 * startGetRequest, playSimple), put on the class path before the full one:
 * the library must go on with its defaults. The rest forwards to the desktop
 * host as the full class does.
 */
public final class JniHelper {
    private JniHelper() {}

    private static DesktopHost host() {
        return DesktopHost.get();
    }

    public static void transToLessonHall(int page) { host().command("transToLessonHall", page); }
    public static void transToSetting() { host().transToSetting(); }
    public static void transToSongLib() { host().transToSongLib(); }
    public static void transToShop() { host().command("transToShop"); }
    public static void transToShortLink(String link) { host().command("transToShortLink", link); }
    public static void transToLogin() { host().command("transToLogin"); }
    public static void transToShareApp(String link, String second, String message, String title, String pictureUrl) {
        host().transToShareApp(link, second, message, title, pictureUrl);
    }
    public static void onUmengEvent(String name, String value) { host().command("onUmengEvent", name, value); }
    public static void onSongLibPlayEnd() { host().command("onSongLibPlayEnd"); }
    public static void handleSimpleRecommendPW(String kind, int id) { host().command("handleSimpleRecommendPW", kind, id); }
    public static void cancelSimpleRecommendPW() { host().command("cancelSimpleRecommendPW"); }
    public static void hideLoadingHolder() { host().command("hideLoadingHolder"); }
    public static void handleAgreement(boolean show) { host().handleAgreement(show); }
    public static void onBoutiqueCourseEnd() { host().command("onBoutiqueCourseEnd"); }
    public static void onSongChallengeSummaryEnd() { host().command("onSongChallengeSummaryEnd"); }
    public static void appClose() { host().command("appClose"); }
    public static void onGuideStart(String video, String image, String title, String detail) {
        host().onGuideStart(video, image, title, detail);
    }
    public static boolean getIsInReview() { return host().boolSetting("getIsInReview", false); }
    public static String getAdTipsLoading() { return host().textSetting("getAdTipsLoading"); }
    public static String getSystemAds() { return host().textSetting("getSystemAds"); }
    public static String getSystemConfigTips() { return host().textSetting("getSystemConfigTips"); }
    public static String getConfigGuide() { return host().textSetting("getConfigGuide"); }
    public static int homePageType() { return host().intSetting("homePageType", 0); }
    public static void setHomePageType(int type) { host().storeSetting("setHomePageType", "homePageType", type); }
    public static boolean isNoviceNo() { return host().boolSetting("isNoviceNo", false); }
    public static int getCurrentTimbre() { return host().intSetting("getCurrentTimbre", 0); }
    public static int getCurrentTuning() { return host().intSetting("getCurrentTuning", 0); }
    public static String getSongConfDefault() { return host().textSetting("getSongConfDefault"); }
    public static int getUserCoin() { return host().intSetting("getUserCoin", 0); }
    public static void setUserCoin(int coins) { host().storeSetting("setUserCoin", "getUserCoin", coins); }
    public static int getLoginUserPortrait() { return host().intSetting("getLoginUserPortrait", 0); }
    public static String getLoginUserNickname() { return host().textSetting("getLoginUserNickname"); }
    public static int getEdgeTB() { return host().intSetting("getEdgeTB", 0); }
    public static long startPostRequest(long handle, String url, String tag, String body) {
        return host().startRequest("startPostRequest", "POST", handle, url, tag, body);
    }
    public static void setSoundVolume(int soundId, float volume) { host().soundCommand("setSoundVolume", soundId, volume); }
    public static void setSoundPitch(int soundId, float pitch) { host().soundCommand("setSoundPitch", soundId, pitch); }
    public static void stopSound(int soundId) { host().stopSound(soundId); }
    public static void pauseSoundAll() { host().pauseSoundAll(); }
    public static void resumeSoundAll() { host().command("resumeSoundAll"); }
    public static int getSoundLoadingProgressNecessary() { return host().progress("getSoundLoadingProgressNecessary"); }
    public static int getSoundLoadingProgressAll() { return host().progress("getSoundLoadingProgressAll"); }
}
