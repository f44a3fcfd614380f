package tanvel.engine;

/**
 * The engine's entry points, registered by the library when it is loaded.
 * They live outside com.oakenstage.jni so the host's own two classes stay as
 * the library's contract defines them. Call them all from one thread: it is
 * the engine's thread.
 */
public final class EngineNative {
    private EngineNative() {}

    public static final int TOUCH_BEGAN = 0;
    public static final int TOUCH_MOVED = 1;
    public static final int TOUCH_ENDED = 2;
    public static final int TOUCH_CANCELLED = 3;
    /** The back key's code. */
    public static final int KEY_BACK = 6;

    public static native void start(int frameWidth, int frameHeight, String assetRoot, String writablePath);
    public static native void step(float dt);
    /** Frame pixels, origin at the top left. */
    public static native void touches(int phase, int[] ids, float[] xs, float[] ys);
    public static native void key(int code, boolean pressed);
    public static native void background();
    public static native void foreground();
    public static native void stop();
    /**
     * Draws the running scene into argb (width x height, rows top to bottom,
     * 0xAARRGGBB, opaque). Only this call draws; a frame step never does.
     * False while the engine is idle or when the array does not fit.
     */
    public static native boolean drawFrame(int[] argb, int width, int height);
    /** From now on the library's log lines wait for takeLog instead of going to standard error. */
    public static native void holdLog();
    /** The log lines since the last call, oldest first (none unless holdLog was called). */
    public static native String[] takeLog();
    /**
     * A named value for this run, handed over before start; the library reads
     * the names it knows ("service.base": the service's base address, which
     * otherwise comes from the build).
     */
    public static native void setting(String name, String value);
}
