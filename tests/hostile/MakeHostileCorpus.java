// Writes a corpus of hostile and broken documents for the engine's hardening
// test. Nothing is downloaded: every file is made here, from the small
// fixtures and from scratch.
//
// Usage: java MakeHostileCorpus.java OUT_DIR FIXTURES_DIR LISTENER_URL SECRET_PATH
//
// LISTENER_URL is an http URL that nothing may ever fetch, SECRET_PATH a local
// file that nothing may ever read: the documents with external entities point
// at one or the other. OUT_DIR is created; its files are named after what they
// hold.
import java.awt.image.BufferedImage;
import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.OutputStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.Arrays;
import java.util.Base64;
import java.util.LinkedHashMap;
import java.util.Map;
import java.util.Random;
import java.util.zip.CRC32;
import java.util.zip.Deflater;
import java.util.zip.ZipEntry;
import java.util.zip.ZipInputStream;
import java.util.zip.ZipOutputStream;
import javax.imageio.ImageIO;

public class MakeHostileCorpus {
    static final String SENTENCE = "The quick brown fox jumps over the lazy dog.";
    static Path out;

    public static void main(String[] args) throws Exception {
        if (args.length != 4) {
            System.err.println("usage: MakeHostileCorpus OUT_DIR FIXTURES_DIR LISTENER_URL SECRET_PATH");
            System.exit(2);
        }
        out = Files.createDirectories(Paths.get(args[0]));
        Path fixtures = Paths.get(args[1]);
        String listener = args[2];
        String secret = "file://" + args[3];

        // Nothing at all, and something that is not a file.
        write("zero-bytes.txt", new byte[0]);
        Files.createDirectories(out.resolve("a-directory"));

        // Random bytes under each common name: the name picks the parser.
        Random random = new Random(4);
        for (String ext : new String[] {"txt", "html", "xml", "pdf", "rtf", "doc", "docx", "xls",
                 "xlsx", "ppt", "pptx", "odt", "ods", "epub", "zip", "gz", "tar", "jar", "jpg",
                 "png", "gif", "mp3", "wav", "msg", "eml", "class"}) {
            byte[] noise = new byte[64 * 1024];
            random.nextBytes(noise);
            write("random." + ext, noise);
        }

        // Documents cut off halfway.
        byte[] pdf = Files.readAllBytes(fixtures.resolve("hello.pdf"));
        write("truncated.pdf", Arrays.copyOf(pdf, pdf.length / 2));
        byte[] docx = Files.readAllBytes(fixtures.resolve("hello.docx"));
        write("truncated.docx", Arrays.copyOf(docx, docx.length / 2));

        // One member of 1 GiB of zeros in about a megabyte.
        writeZipBomb("bomb.zip", 1L << 30);

        // Nesting far deeper than any real document: parsers that recurse
        // per level run out of stack. The XML and HTML stay below 100,000
        // levels, since each level gives a character of text and Tika fails
        // any document of more than 100,000 characters before its end.
        int depth = 50_000;
        write("deep.xml", "<?xml version=\"1.0\"?>\n" + "<a>".repeat(depth) + "deep"
              + "</a>".repeat(depth) + "\n");
        write("deep.html", "<html><body>" + "<div>".repeat(depth) + "deep"
              + "</div>".repeat(depth) + "</body></html>\n");
        // PDF arrays are parsed recursively: this one overflows the stack.
        write("deep-arrays.pdf", "%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Deep "
              + "[".repeat(2 * depth) + "]".repeat(2 * depth)
              + " >>\nendobj\ntrailer\n<< /Root 1 0 R >>\n%%EOF\n");

        // Entities that expand to a billion "lol"s.
        StringBuilder laughs = new StringBuilder("<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n"
                                                 + "<!ENTITY lol0 \"lol\">\n");
        for (int i = 1; i <= 9; ++i) {
            laughs.append("<!ENTITY lol").append(i).append(" \"");
            for (int j = 0; j < 10; ++j)
                laughs.append("&lol").append(i - 1).append(';');
            laughs.append("\">\n");
        }
        laughs.append("]>\n<lolz>&lol9;</lolz>\n");
        write("billion-laughs.xml", laughs.toString());

        // External entities, an external DTD and a parameter entity, all
        // pointing at the local secret or at the listener.
        Map<String, String> targets = new LinkedHashMap<>();
        targets.put("file", secret);
        targets.put("http", listener);
        for (Map.Entry<String, String> target : targets.entrySet()) {
            String t = target.getKey();
            String url = target.getValue();
            write("xxe-" + t + ".xml", withExternalEntities(
                "<?xml version=\"1.0\"?>\n<doc><p>Hostile XML</p><p>" + SENTENCE + "</p></doc>\n", url));
            writeZip("xxe-" + t + ".docx", withHostilePart(fixtures.resolve("hello.docx"), "word/document.xml", url));
            writeZip("xxe-" + t + ".odt", withHostilePart(fixtures.resolve("hello.odt"), "content.xml", url));
            writeZip("xxe-" + t + ".xlsx", hostileWorkbook(url));
        }

        // Images whose metadata is XMP: the image parsers load the JDK's imaging classes.
        write("xmp.jpg", jpegWithXmp());
        write("xmp.png", pngWithXmp());

        // Inputs on which Apache Tika 1.4 loops for ever: MPEG audio whose
        // last frame is cut short (a partly downloaded song), the same bytes
        // under any name, inside an archive and inside an e-mail, and a PDF
        // cut off inside a hex string.
        byte[] header = {(byte) 0xFF, (byte) 0xFB, (byte) 0x90, (byte) 0x64}; // MPEG-1 layer III, 128 kbit/s, 44.1 kHz
        byte[] frame = Arrays.copyOf(header, 417);
        ByteArrayOutputStream song = new ByteArrayOutputStream();
        for (int i = 0; i < 6; ++i)
            song.writeBytes(frame);
        song.writeBytes(Arrays.copyOf(header, 120));
        write("cut-short.mp3", song.toByteArray());
        byte[] cutFrame = Arrays.copyOf(header, 304);
        write("mpeg-frame.txt", cutFrame);
        writeZip("mpeg-frame.zip", Map.of("song.txt", cutFrame));
        write("mpeg-frame.eml", "From: a@example.org\r\nTo: b@example.org\r\nSubject: a song\r\n"
              + "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
              + "--b\r\nContent-Type: text/plain\r\n\r\n" + SENTENCE + "\r\n"
              + "--b\r\nContent-Type: application/octet-stream; name=\"song.txt\"\r\n"
              + "Content-Disposition: attachment; filename=\"song.txt\"\r\n"
              + "Content-Transfer-Encoding: base64\r\n\r\n"
              + Base64.getMimeEncoder().encodeToString(cutFrame) + "\r\n--b--\r\n");
        // PDFBox skips a stray character in a hex string up to its '>', and
        // at the end of the file waits for that '>' for ever.
        write("cut-in-hex-string.pdf", "%PDF-1.4\n1 0 obj\n<< /Title <51756172766C ZZ");

        // A plain archive, read through a jar:file: URL.
        writeZip("entry.jar", Map.of("a.txt", ("Quarvel jar entry\n" + SENTENCE + "\n").getBytes(StandardCharsets.UTF_8)));

        // A name that breaks lines.
        write("new\nline.txt", "A file whose name holds a line break.\n" + SENTENCE + "\n");
    }

    static void write(String name, byte[] bytes) throws IOException {
        Files.write(out.resolve(name), bytes);
    }

    static void write(String name, String text) throws IOException {
        write(name, text.getBytes(StandardCharsets.UTF_8));
    }

    // Puts a DOCTYPE with an external DTD, an external parameter entity and an
    // external general entity behind the XML declaration, and uses the general
    // entity before the sentence.
    static String withExternalEntities(String xml, String url) {
        int declEnd = xml.startsWith("<?xml") ? xml.indexOf("?>") + 2 : 0;
        int rootStart = xml.indexOf('<', declEnd);
        int rootEnd = rootStart + 1;
        while (" >/\n".indexOf(xml.charAt(rootEnd)) < 0)
            ++rootEnd;
        String root = xml.substring(rootStart + 1, rootEnd);
        String doctype = "\n<!DOCTYPE " + root + " SYSTEM \"" + url + "?dtd\" [\n"
                         + "<!ENTITY % remote SYSTEM \"" + url + "?parameter\">\n%remote;\n"
                         + "<!ENTITY xxe SYSTEM \"" + url + "?general\">\n]>";
        String body = xml.substring(declEnd);
        if (!body.contains(SENTENCE))
            throw new IllegalStateException("no sentence to put the entity before");
        return xml.substring(0, declEnd) + doctype + body.replace(SENTENCE, "&xxe; " + SENTENCE);
    }

    // The members of the zip at `source`, with `part` made hostile.
    static Map<String, byte[]> withHostilePart(Path source, String part, String url) throws IOException {
        Map<String, byte[]> members = new LinkedHashMap<>();
        try (ZipInputStream zip = new ZipInputStream(Files.newInputStream(source))) {
            for (ZipEntry e; (e = zip.getNextEntry()) != null;)
                members.put(e.getName(), zip.readAllBytes());
        }
        String xml = new String(members.get(part), StandardCharsets.UTF_8);
        members.put(part, withExternalEntities(xml, url).getBytes(StandardCharsets.UTF_8));
        return members;
    }

    static Map<String, byte[]> hostileWorkbook(String url) {
        String ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
        String rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
        Map<String, String> parts = new LinkedHashMap<>();
        parts.put("[Content_Types].xml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
            + "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
            + "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
            + "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
            + "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
            + "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>"
            + "</Types>");
        parts.put("_rels/.rels",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            + "<Relationship Id=\"rId1\" Type=\"" + rel + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
        parts.put("xl/workbook.xml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<workbook xmlns=\"" + ns + "\" xmlns:r=\"" + rel + "\">"
            + "<sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
        parts.put("xl/_rels/workbook.xml.rels",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            + "<Relationship Id=\"rId1\" Type=\"" + rel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
            + "<Relationship Id=\"rId2\" Type=\"" + rel + "/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>");
        parts.put("xl/worksheets/sheet1.xml", withExternalEntities(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<worksheet xmlns=\"" + ns + "\"><sheetData>"
            + "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"
            + "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>" + SENTENCE + "</t></is></c></row>"
            + "</sheetData></worksheet>", url));
        parts.put("xl/sharedStrings.xml", withExternalEntities(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<sst xmlns=\"" + ns + "\" count=\"1\" uniqueCount=\"1\">"
            + "<si><t>" + SENTENCE + "</t></si></sst>", url));
        Map<String, byte[]> members = new LinkedHashMap<>();
        parts.forEach((name, text) -> members.put(name, text.getBytes(StandardCharsets.UTF_8)));
        return members;
    }

    // Writes the members in order; a member named "mimetype" is stored, as
    // OpenDocument wants it.
    static void writeZip(String name, Map<String, byte[]> members) throws IOException {
        try (ZipOutputStream zip = new ZipOutputStream(Files.newOutputStream(out.resolve(name)))) {
            for (Map.Entry<String, byte[]> m : members.entrySet()) {
                ZipEntry e = new ZipEntry(m.getKey());
                byte[] data = m.getValue();
                if (m.getKey().equals("mimetype")) {
                    CRC32 crc = new CRC32();
                    crc.update(data);
                    e.setMethod(ZipEntry.STORED);
                    e.setSize(data.length);
                    e.setCompressedSize(data.length);
                    e.setCrc(crc.getValue());
                }
                zip.putNextEntry(e);
                zip.write(data);
                zip.closeEntry();
            }
        }
    }

    static void writeZipBomb(String name, long expandedBytes) throws IOException {
        try (ZipOutputStream zip = new ZipOutputStream(Files.newOutputStream(out.resolve(name)))) {
            zip.setLevel(Deflater.BEST_COMPRESSION);
            zip.putNextEntry(new ZipEntry("zeros.txt"));
            byte[] zeros = new byte[1 << 20];
            for (long written = 0; written < expandedBytes; written += zeros.length)
                zip.write(zeros);
            zip.closeEntry();
        }
    }

    static final String XMP = "<?xpacket begin=\"\uFEFF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
        + "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
        + "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
        + "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">Quarvel XMP title</rdf:li></rdf:Alt></dc:title>"
        + "</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";

    static byte[] image(String format) throws IOException {
        BufferedImage picture = new BufferedImage(16, 16, BufferedImage.TYPE_INT_RGB);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                picture.setRGB(x, y, (x * 16) << 16 | (y * 16) << 8);
        ByteArrayOutputStream bytes = new ByteArrayOutputStream();
        if (!ImageIO.write(picture, format, bytes))
            throw new IOException("no " + format + " writer");
        return bytes.toByteArray();
    }

    // An APP1 segment with the XMP packet, right behind the start-of-image marker.
    static byte[] jpegWithXmp() throws IOException {
        byte[] jpeg = image("jpg");
        byte[] payload = concat("http://ns.adobe.com/xap/1.0/\0".getBytes(StandardCharsets.US_ASCII),
                                XMP.getBytes(StandardCharsets.UTF_8));
        int length = payload.length + 2;
        byte[] segment = concat(new byte[] {(byte) 0xFF, (byte) 0xE1, (byte) (length >> 8), (byte) length}, payload);
        return concat(Arrays.copyOf(jpeg, 2), segment, Arrays.copyOfRange(jpeg, 2, jpeg.length));
    }

    // An iTXt chunk with the XMP packet, right behind the header chunk.
    static byte[] pngWithXmp() throws IOException {
        byte[] png = image("png");
        int headerEnd = 8 + 8 + 13 + 4; // signature, IHDR length+type, IHDR data, CRC
        byte[] data = concat("XML:com.adobe.xmp\0\0\0\0\0".getBytes(StandardCharsets.US_ASCII),
                             XMP.getBytes(StandardCharsets.UTF_8));
        byte[] type = "iTXt".getBytes(StandardCharsets.US_ASCII);
        CRC32 crc = new CRC32();
        crc.update(type);
        crc.update(data);
        byte[] chunk = concat(int32(data.length), type, data, int32((int) crc.getValue()));
        return concat(Arrays.copyOf(png, headerEnd), chunk, Arrays.copyOfRange(png, headerEnd, png.length));
    }

    static byte[] int32(int v) {
        return new byte[] {(byte) (v >>> 24), (byte) (v >>> 16), (byte) (v >>> 8), (byte) v};
    }

    static byte[] concat(byte[]... parts) {
        ByteArrayOutputStream all = new ByteArrayOutputStream();
        for (byte[] p : parts)
            all.writeBytes(p);
        return all.toByteArray();
    }
}
