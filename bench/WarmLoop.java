// The pure-Java twin of engine_bench: exactly what the engine asks of Tika,
// new Tika().parseToString(url) each time, in a JVM of its own. Run with the
// Tika archive on the class path and the system properties that the engine
// sets (bench/bench.py passes them).
//
// Usage: java WarmLoop warm WARMUP ROUNDS DOCUMENT... | memory DOCUMENT...
import java.net.URL;
import java.nio.file.Files;
import java.nio.file.Paths;

public class WarmLoop {
    static boolean extractOnce(String path) {
        try {
            String text = new org.apache.tika.Tika().parseToString(new URL("file://" + path));
            return text != null;
        } catch (Exception e) {
            return false;
        }
    }

    static long residentKilobytes() throws Exception {
        for (String line : Files.readAllLines(Paths.get("/proc/self/status")))
            if (line.startsWith("VmRSS:"))
                return Long.parseLong(line.substring(6).replace("kB", "").trim());
        return -1;
    }

    public static void main(String[] args) throws Exception {
        if (args[0].equals("warm")) {
            int warmup = Integer.parseInt(args[1]);
            int rounds = Integer.parseInt(args[2]);
            for (int d = 3; d < args.length; ++d) {
                for (int i = 0; i < warmup; ++i)
                    if (!extractOnce(args[d]))
                        System.exit(1);
                long start = System.nanoTime();
                for (int i = 0; i < rounds; ++i)
                    extractOnce(args[d]);
                double ms = (System.nanoTime() - start) / 1e6 / rounds;
                System.out.printf("%s %.4f%n", args[d], ms);
            }
        } else if (args[0].equals("memory")) {
            int documents = args.length - 1;
            for (int i = 1; i <= 1000; ++i) {
                if (!extractOnce(args[1 + (i - 1) % documents]))
                    System.exit(1);
                if (i == 10 || i == 1000)
                    System.out.printf("%d %d%n", i, residentKilobytes());
            }
        }
    }
}
