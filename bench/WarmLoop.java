// The pure-Java twin of the engine: exactly what the engine asks of Tika,
// a new Tika with the engine's text limit, then parseToString(url), each time.
//
// engine_bench defines this class in the engine's own VM and calls
// extractMany, batch by batch in turn with the engine. Run on its own, with
// the Tika archive on the class path and the system properties that the
// engine sets, it gives the memory comparison:
//   java WarmLoop memory DOCUMENT...
// prints the resident kB after 10, 1,000 and 2,000 extractions.
import java.net.URL;
import java.nio.file.Files;
import java.nio.file.Paths;

public class WarmLoop {
    // The URL is composed as the engine composes it: "file:///" and the path
    // (the benchmark's paths hold nothing that the engine would escape).
    static boolean extractOnce(String path) {
        try {
            org.apache.tika.Tika tika = new org.apache.tika.Tika();
            tika.setMaxStringLength(10 * 1000 * 1000);
            String text = tika.parseToString(new URL("file:///" + path));
            return text != null;
        } catch (Exception e) {
            return false;
        }
    }

    public static boolean extractMany(String path, int times) {
        boolean ok = true;
        for (int i = 0; i < times; ++i)
            ok &= extractOnce(path);
        return ok;
    }

    static long residentKilobytes() throws Exception {
        for (String line : Files.readAllLines(Paths.get("/proc/self/status")))
            if (line.startsWith("VmRSS:"))
                return Long.parseLong(line.substring(6).replace("kB", "").trim());
        return -1;
    }

    public static void main(String[] args) throws Exception {
        if (args.length > 1 && args[0].equals("memory")) {
            int documents = args.length - 1;
            for (int i = 1; i <= 2000; ++i) {
                if (!extractOnce(args[1 + (i - 1) % documents]))
                    System.exit(1);
                if (i == 10 || i == 1000 || i == 2000)
                    System.out.printf("%d %d%n", i, residentKilobytes());
            }
        }
    }
}
