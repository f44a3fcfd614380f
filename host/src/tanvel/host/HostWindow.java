package tanvel.host;

import tanvel.engine.EngineNative;

import javax.swing.JFrame;
import javax.swing.JPanel;
import javax.swing.SwingUtilities;
import javax.swing.WindowConstants;
import java.awt.Dimension;
import java.awt.Graphics;
import java.awt.Graphics2D;
import java.awt.GraphicsEnvironment;
import java.awt.Point;
import java.awt.Rectangle;
import java.awt.RenderingHints;
import java.awt.event.KeyAdapter;
import java.awt.event.KeyEvent;
import java.awt.event.MouseAdapter;
import java.awt.event.MouseEvent;
import java.awt.event.WindowAdapter;
import java.awt.event.WindowEvent;
import java.awt.image.BufferedImage;
import java.awt.image.DataBufferInt;
import java.util.concurrent.ConcurrentLinkedQueue;

/**
 * --window: the frames live in a Swing window, the view scaled to fit the
 * screen. The mouse is one finger (press, drag, release) and Escape the back
 * key; keys 1, 2 and 3 stand for the host's own pages, which hand over a song
 * from its library, a course part to practise, and open the challenge. Input
 * is queued on Swing's thread and handed to the engine on the frame loop's
 * thread, which is the engine's; closing the window ends the run.
 */
final class HostWindow {
    private static final int FINGER = 1;
    private static final String[] PAGES = {"onSongLibSelected", "onSongPartSelected", "onSongChallengeSummary"};

    private final DesktopHost host;
    private final int width;
    private final int height;
    private final double scale;
    private final int[] argb;
    private final BufferedImage image;
    private final ConcurrentLinkedQueue<Runnable> input = new ConcurrentLinkedQueue<>();
    private volatile boolean open = true;
    private JFrame frame;
    private JPanel view;

    private HostWindow(DesktopHost host, int width, int height, double scale) {
        this.host = host;
        this.width = width;
        this.height = height;
        this.scale = scale;
        this.argb = new int[width * height];
        this.image = new BufferedImage(width, height, BufferedImage.TYPE_INT_RGB);
    }

    /** Exits the run with a clear message where there is no display. */
    static HostWindow open(DesktopHost host, int width, int height) throws Exception {
        try {
            if (GraphicsEnvironment.isHeadless()) throw new IllegalStateException("no display (DISPLAY is not set)");
            Rectangle screen = GraphicsEnvironment.getLocalGraphicsEnvironment().getMaximumWindowBounds();
            // Room for the window's frame and title bar.
            double scale = Math.min(1.0, Math.min((screen.width - 16) / (double) width, (screen.height - 48) / (double) height));
            HostWindow window = new HostWindow(host, width, height, scale);
            SwingUtilities.invokeAndWait(window::build);
            window.announce();
            return window;
        } catch (Exception | Error e) {
            Throwable cause = e.getCause() != null ? e.getCause() : e;
            System.err.println("desktop host: --window needs a display: " + cause.getMessage());
            System.exit(2);
            return null;
        }
    }

    private void build() {
        frame = new JFrame("Tanvel: the mouse is a finger, Esc the back key; 1 a song, 2 a course part, 3 the challenge");
        view = new JPanel() {
            @Override
            protected void paintComponent(Graphics g) {
                Graphics2D g2 = (Graphics2D) g;
                g2.setRenderingHint(RenderingHints.KEY_INTERPOLATION, RenderingHints.VALUE_INTERPOLATION_BILINEAR);
                synchronized (image) {
                    g2.drawImage(image, 0, 0, getWidth(), getHeight(), null);
                }
            }
        };
        view.setPreferredSize(new Dimension((int) Math.round(width * scale), (int) Math.round(height * scale)));
        MouseAdapter finger = new MouseAdapter() {
            @Override public void mousePressed(MouseEvent e) { touch(EngineNative.TOUCH_BEGAN, "began", e); }
            @Override public void mouseDragged(MouseEvent e) { touch(EngineNative.TOUCH_MOVED, null, e); }
            @Override public void mouseReleased(MouseEvent e) { touch(EngineNative.TOUCH_ENDED, "ended", e); }
        };
        view.addMouseListener(finger);
        view.addMouseMotionListener(finger);
        view.setFocusable(true);
        view.addKeyListener(new KeyAdapter() {
            @Override public void keyPressed(KeyEvent e) {
                back(e, true);
                int page = e.getKeyChar() - '1';
                if (page >= 0 && page < PAGES.length) {
                    input.add(() -> {
                        System.out.println("window: callback " + PAGES[page]);
                        host.fireCallback(PAGES[page]);
                    });
                }
            }
            @Override public void keyReleased(KeyEvent e) { back(e, false); }
        });
        frame.setDefaultCloseOperation(WindowConstants.DISPOSE_ON_CLOSE);
        frame.addWindowListener(new WindowAdapter() {
            @Override public void windowClosed(WindowEvent e) { open = false; }
        });
        frame.setContentPane(view);
        frame.setResizable(false);
        frame.pack();
        frame.setLocation(0, 0);
        frame.setVisible(true);
        view.requestFocusInWindow();
    }

    private void touch(int phase, String name, MouseEvent e) {
        if (!SwingUtilities.isLeftMouseButton(e)) return;  // one finger: the left button
        float x = (float) (e.getX() / scale);
        float y = (float) (e.getY() / scale);
        input.add(() -> {
            // Drags are many; the presses and releases say enough.
            if (name != null) System.out.println("window: touch " + name + " " + FINGER + ":" + Math.round(x) + ":" + Math.round(y));
            EngineNative.touches(phase, new int[] {FINGER}, new float[] {x}, new float[] {y});
        });
    }

    private void back(KeyEvent e, boolean pressed) {
        if (e.getKeyCode() != KeyEvent.VK_ESCAPE) return;
        input.add(() -> {
            if (pressed) System.out.println("window: back");
            EngineNative.key(EngineNative.KEY_BACK, pressed);
        });
    }

    /** Where the view's top left is on the screen, and its scale (for whoever drives the window from outside). */
    private void announce() {
        try {
            SwingUtilities.invokeAndWait(() -> {
                Point at = view.getLocationOnScreen();
                System.out.println("window: view at " + at.x + "," + at.y + " scale " + scale);
            });
        } catch (Exception e) {
            System.out.println("window: view position unknown: " + e);
        }
    }

    /** The input since the last frame, on the engine's thread. */
    void applyInput() {
        for (Runnable next; (next = input.poll()) != null;) next.run();
    }

    /** Draws this frame into the window; false once the window is closed. */
    boolean show() {
        if (!open) return false;
        if (EngineNative.drawFrame(argb, width, height)) {
            synchronized (image) {
                System.arraycopy(argb, 0, ((DataBufferInt) image.getRaster().getDataBuffer()).getData(), 0, argb.length);
            }
            view.repaint();
        }
        return true;
    }

    void close() {
        SwingUtilities.invokeLater(() -> frame.dispose());
    }
}
