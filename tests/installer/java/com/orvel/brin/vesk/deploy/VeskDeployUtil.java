package com.orvel.brin.vesk.deploy;

import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collections;
import java.util.List;

/**
 * The deploy tool's class as the tests see it: Cobblet's two native methods,
 * driven through a real JVM against the fake connectivity library, which the
 * test steers through its script file and watches through its call log.
 */
public class VeskDeployUtil {
    public static native String[] getSerialPortDevices();

    public static native int installMidlet(String deviceName, String jadPath, String jarPath);

    private static final String FAKE = System.getProperty("tandrel.fake");
    private static final String PARTIAL = System.getProperty("tandrel.partial");
    private static final String MISSING = "/nonexistent/libTandrel.so";
    private static final String PHONE = "device=7:Orvel USB Serial Port (ttyACM0)\n";
    private static final String JAD = "/home/dev/midlets/game.jad";
    private static final String JAR = "/home/dev/midlets/game.jar";
    private static final int REFUSED = 8;
    private static final int FILE_REFUSED = 9;

    private static final Path CONFIG = Paths.get(System.getenv("COBBLET_API_CONFIG"));
    private static final Path SCRIPT = Paths.get(System.getenv("TANDREL_FAKE_SCRIPT"));
    private static final Path LOG = Paths.get(System.getenv("TANDREL_FAKE_LOG"));
    private static final Path ENTITIES = Paths.get(System.getenv("COBBLET_PNP_ENTITIES"));

    private static int failures = 0;

    public static void main(String[] args) throws IOException {
        System.load(System.getProperty("cobblet.library"));
        listsSerialPortDevices();
        installStatuses();
        installCallsInOrder();
        refusesTextsTooLongForTheirBuffers();
        refusesWhatIsNoRegularFile();
        if (failures > 0) {
            System.err.println(failures + " check(s) failed");
            System.exit(1);
        }
        System.out.println("All checks passed");
    }

    // --- listing -----------------------------------------------------------

    private static void listsSerialPortDevices() throws IOException {
        String longTail = "\u00e9".repeat(190);
        Object[][] cases = {
            {"no fixture file", null, new String[] {}},
            {"no phone attached", "", new String[] {}},
            {"name directly followed by the device ID",
             "Orvel USB Serial Port (ttyACM0)\tUSB\\VID_1A2B&PID_0C3D\\0042\n",
             new String[] {"Orvel USB Serial Port (ttyACM0)USB\\VID_1A2B&PID_0C3D\\0042"}},
            {"maker and port text matched without regard to case, port text then with regard to it",
             "Orvel usb serial port (ttyACM0)\tA\nORVEL USB Serial Port (ttyACM1)\tB\n"
                 + "Acme USB Serial Port (ttyUSB0)\tC\nOrvel Modem (ttyACM2)\tD\n",
             new String[] {"ORVEL USB Serial Port (ttyACM1)B"}},
            {"more than five phones keep the first five",
             phones(7), new String[] {"Orvel USB Serial Port (ttyACM0)ID0", "Orvel USB Serial Port (ttyACM1)ID1",
                                      "Orvel USB Serial Port (ttyACM2)ID2", "Orvel USB Serial Port (ttyACM3)ID3",
                                      "Orvel USB Serial Port (ttyACM4)ID4"}},
            {"over-long entry cut at a character boundary",
             "Orvel USB Serial Port " + longTail + "\tID\n",
             new String[] {"Orvel USB Serial Port " + "\u00e9".repeat(88)}},
            {"characters beyond the BMP kept", "Orvel \ud83d\ude00 USB Serial Port\tID\n",
             new String[] {"Orvel \ud83d\ude00 USB Serial PortID"}},
        };
        for (Object[] row : cases) {
            String name = (String) row[0];
            if (row[1] == null)
                Files.deleteIfExists(ENTITIES);
            else
                Files.write(ENTITIES, ((String) row[1]).getBytes(StandardCharsets.UTF_8));
            checkListing(name, (String[]) row[2]);
        }

        ByteArrayOutputStream malformed = new ByteArrayOutputStream();
        malformed.write("Orvel".getBytes(StandardCharsets.US_ASCII));
        malformed.write(0xFF);
        malformed.write(" USB Serial Port\tID\n".getBytes(StandardCharsets.US_ASCII));
        Files.write(ENTITIES, malformed.toByteArray());
        checkListing("malformed bytes replaced", new String[] {"Orvel\ufffd USB Serial PortID"});
    }

    private static String phones(int count) {
        StringBuilder text = new StringBuilder();
        for (int i = 0; i < count; ++i)
            text.append("Orvel USB Serial Port (ttyACM").append(i).append(")\tID").append(i).append('\n');
        return text.toString();
    }

    private static void checkListing(String name, String[] entries) {
        String[] expected = new String[5];
        Arrays.fill(expected, "");
        System.arraycopy(entries, 0, expected, 0, entries.length);
        check("listing: " + name, Arrays.asList(expected), Arrays.asList(getSerialPortDevices()));
    }

    // --- installation: statuses ---------------------------------------------

    private static void installStatuses() throws IOException {
        String twoPhones = PHONE + "device=8:Orvel USB Serial Port (ttyACM1)\n";
        Object[][] cases = {
            // name, device-management library, file-system library, script, device name, status
            {"installed", FAKE, FAKE, PHONE, "ttyACM0", 0},
            {"no connection text contains the name", FAKE, FAKE, PHONE, "ttyACM9", -1},
            {"connection text compared with regard to case", FAKE, FAKE, PHONE, "TTYACM0", -1},
            {"no phone attached", FAKE, FAKE, "", "ttyACM0", 41},
            {"library not found", MISSING, MISSING, PHONE, "ttyACM0", 1},
            {"device management refuses", FAKE, FAKE, PHONE + "DMAPI_Initialize=-2\n", "ttyACM0", 1},
            {"initialise not exported", PARTIAL, FAKE, PHONE, "ttyACM0", 1},
            {"PyloOpenDM fails", FAKE, FAKE, PHONE + "PyloOpenDM=3\n", "ttyACM0", 2},
            {"PyloGetDeviceCount fails", FAKE, FAKE, PHONE + "PyloGetDeviceCount=3\n", "ttyACM0", 3},
            {"PyloGetDevices fails", FAKE, FAKE, PHONE + "PyloGetDevices=3\n", "ttyACM0", 4},
            {"file system refuses", FAKE, FAKE, PHONE + "FSAPI_Initialize=-3\n", "ttyACM0", 5},
            {"file-system library not found", FAKE, MISSING, PHONE, "ttyACM0", 5},
            {"PyloOpenFS status passed on", FAKE, FAKE, PHONE + "PyloOpenFS=0x80100305\n", "ttyACM0",
             0x80100305},
            {"PyloRegisterFSNotifyCallback fails", FAKE, FAKE, PHONE + "PyloRegisterFSNotifyCallback=9\n",
             "ttyACM0", 7},
            {"PyloInstallApplication status passed on", FAKE, FAKE, PHONE + "PyloInstallApplication=1234\n",
             "ttyACM0", 1234},
            {"install not exported", FAKE, PARTIAL, PHONE, "ttyACM0", 0x80100101},
            {"empty name matches every phone, last result counts", FAKE, FAKE,
             twoPhones + "PyloInstallApplication=0,9\n", "", 9},
            {"a later phone's success hides an earlier failure", FAKE, FAKE,
             twoPhones + "PyloOpenFS=6,0\n", "ttyACM", 0},
        };
        for (Object[] row : cases) {
            prepare((String) row[1], (String) row[2], (String) row[3]);
            check("status: " + row[0], row[5], installMidlet((String) row[4], JAD, JAR));
        }
    }

    // --- installation: calls and their arguments ----------------------------

    private static void installCallsInOrder() throws IOException {
        prepare(FAKE, FAKE, PHONE);
        installMidlet("ttyACM0", JAD, JAR);
        check("calls: one phone", List.of(
                "DMAPI_Initialize\t30\t0", "PyloOpenDM", "PyloGetDeviceCount\t100", "PyloGetDevices\t100\t1",
                "FSAPI_Initialize\t32\t0", "PyloOpenFS\t7\t1\t0", "PyloRegisterFSNotifyCallback\t507\t16\t0",
                "PyloInstallApplication\t507\t2\tgame.jad|game.jar\t0x50010\t/home/dev/midlets\tnull",
                "PyloFreeDeviceStructure\t1\t7", "PyloCloseFS\t507", "FSAPI_Terminate\t0", "PyloCloseDM\t100",
                "DMAPI_Terminate\t0"),
              calls());

        prepare(FAKE, FAKE, "");
        installMidlet("ttyACM0", JAD, JAR);
        check("calls: no phone attached", List.of(
                "DMAPI_Initialize\t30\t0", "PyloOpenDM", "PyloGetDeviceCount\t100", "PyloCloseDM\t100",
                "DMAPI_Terminate\t0"),
              calls());

        prepare(FAKE, FAKE, PHONE + "device=8:Orvel USB Serial Port (ttyACM1)\n");
        installMidlet("Orvel", JAD, JAR);
        check("calls: every matching phone gets the MIDlet and its file system back", List.of(
                "DMAPI_Initialize\t30\t0", "PyloOpenDM", "PyloGetDeviceCount\t100", "PyloGetDevices\t100\t2",
                "FSAPI_Initialize\t32\t0", "PyloOpenFS\t7\t1\t0", "PyloRegisterFSNotifyCallback\t507\t16\t0",
                "PyloInstallApplication\t507\t2\tgame.jad|game.jar\t0x50010\t/home/dev/midlets\tnull",
                "PyloCloseFS\t507", "FSAPI_Terminate\t0",
                "FSAPI_Initialize\t32\t0", "PyloOpenFS\t8\t1\t0", "PyloRegisterFSNotifyCallback\t508\t16\t0",
                "PyloInstallApplication\t508\t2\tgame.jad|game.jar\t0x50010\t/home/dev/midlets\tnull",
                "PyloFreeDeviceStructure\t2\t7 8", "PyloCloseFS\t508", "FSAPI_Terminate\t0",
                "PyloCloseDM\t100", "DMAPI_Terminate\t0"),
              calls());

        prepare(FAKE, FAKE, PHONE + "PyloOpenDM=3\n");
        installMidlet("ttyACM0", JAD, JAR);
        check("calls: a device management that did not open is not closed", List.of(
                "DMAPI_Initialize\t30\t0", "PyloOpenDM", "DMAPI_Terminate\t0"),
              calls());

        prepare(FAKE, FAKE, PHONE + "device=8:Orvel USB Serial Port (ttyACM1)\nPyloOpenFS=6,0\n");
        installMidlet("Orvel", JAD, JAR);
        check("calls: a file system that did not open is not closed", List.of(
                "DMAPI_Initialize\t30\t0", "PyloOpenDM", "PyloGetDeviceCount\t100", "PyloGetDevices\t100\t2",
                "FSAPI_Initialize\t32\t0", "PyloOpenFS\t7\t1\t0", "FSAPI_Terminate\t0",
                "FSAPI_Initialize\t32\t0", "PyloOpenFS\t8\t1\t0", "PyloRegisterFSNotifyCallback\t508\t16\t0",
                "PyloInstallApplication\t508\t2\tgame.jad|game.jar\t0x50010\t/home/dev/midlets\tnull",
                "PyloFreeDeviceStructure\t2\t7 8", "PyloCloseFS\t508", "FSAPI_Terminate\t0",
                "PyloCloseDM\t100", "DMAPI_Terminate\t0"),
              calls());

        prepare(FAKE, FAKE, PHONE + "count=3\n");
        check("status: fewer phones returned than counted", -1, installMidlet("ttyACM9", JAD, JAR));
        check("calls: only the returned records are visited and freed", List.of(
                "DMAPI_Initialize\t30\t0", "PyloOpenDM", "PyloGetDeviceCount\t100", "PyloGetDevices\t100\t3",
                "PyloFreeDeviceStructure\t1\t7", "PyloCloseDM\t100", "DMAPI_Terminate\t0"),
              calls());

        String folder = "/home/d\u00e9v/\u00dcbung \u20ac";
        prepare(FAKE, FAKE, "device=7:Orvel \ud83d\ude00 Phone\n");
        check("status: texts beyond ASCII", 0,
              installMidlet("\ud83d\ude00 Phone", folder + "/spiel.jad", folder + "/spiel\ud83d\ude00.jar"));
        check("calls: texts beyond ASCII reach the library as the same characters",
              "PyloInstallApplication\t507\t2\tspiel.jad|spiel\ud83d\ude00.jar\t0x50010\t" + folder + "\tnull",
              calls().get(7));

        String longFolder = "/m" + "/folder".repeat(35);
        prepare(FAKE, FAKE, PHONE);
        check("status: JAR path longer than the JAD path", 0,
              installMidlet("ttyACM0", "/a.jad", longFolder + "/game.jar"));
        check("calls: JAR path longer than the JAD path converted whole",
              "PyloInstallApplication\t507\t2\ta.jad|game.jar\t0x50010\t" + longFolder + "\tnull",
              calls().get(7));

        prepare(FAKE, FAKE, PHONE);
        installMidlet("ttyACM0", "/game.jad", "/game.jar");
        check("calls: JAR in the root folder", "PyloInstallApplication\t507\t2\tgame.jad|game.jar\t0x50010\t/\tnull",
              calls().get(7));
    }

    // --- installation: texts that do not fit --------------------------------

    private static void refusesTextsTooLongForTheirBuffers() throws IOException {
        String euro = "\u20ac";
        Object[][] cases = {
            // name, device name, JAD path, JAR path, refused
            {"device name of 127 bytes", "n".repeat(127), JAD, JAR, false},
            {"device name of 128 bytes", "n".repeat(128), JAD, JAR, true},
            {"device name of 42 three-byte characters", euro.repeat(42), JAD, JAR, false},
            {"device name of 43 three-byte characters", euro.repeat(43), JAD, JAR, true},
            {"JAD path of 499 bytes", "ttyACM0", "/" + "j".repeat(498), JAR, false},
            {"JAD path of 500 bytes", "ttyACM0", "/" + "j".repeat(499), JAR, true},
            {"JAD path of 200 characters in 598 bytes", "ttyACM0", "/" + euro.repeat(199), JAR, true},
            {"JAR path of 259 characters", "ttyACM0", JAD, "/" + "j".repeat(258), false},
            {"JAR path of 260 characters", "ttyACM0", JAD, "/" + "j".repeat(259), true},
            {"JAR path of 167 characters in 499 bytes", "ttyACM0", JAD, "/" + euro.repeat(166), false},
            {"JAR path of 168 characters in 502 bytes", "ttyACM0", JAD, "/" + euro.repeat(167), true},
            {"JAR path of a million characters", "ttyACM0", JAD, "/" + euro.repeat(1000000), true},
            {"no device name", null, JAD, JAR, true},
            {"no JAD path", "ttyACM0", null, JAR, true},
            {"no JAR path", "ttyACM0", JAD, null, true},
        };
        for (Object[] row : cases) {
            prepare(FAKE, FAKE, PHONE);
            int status = installMidlet((String) row[1], (String) row[2], (String) row[3]);
            boolean refused = (Boolean) row[4];
            if (refused) {
                check("refused: " + row[0], REFUSED, status);
                check("refused before any call: " + row[0], Collections.emptyList(), calls());
            } else {
                check("accepted: " + row[0], true, status != REFUSED && !calls().isEmpty());
            }
        }
    }

    // --- installation: paths that name no regular file ----------------------

    private static void refusesWhatIsNoRegularFile() throws IOException {
        Path folder = Files.createTempDirectory("cobblet-fifo");
        String fifo = folder.resolve("named.pipe").toString();
        try {
            if (new ProcessBuilder("mkfifo", fifo).inheritIO().start().waitFor() != 0)
                throw new IOException("mkfifo failed");
        } catch (InterruptedException e) {
            throw new IOException(e);
        }
        // A library path naming a FIFO is not waited on: the library is not found.
        prepare(fifo, fifo, PHONE);
        check("status: library path names a FIFO", 1, installMidlet("ttyACM0", JAD, JAR));
        check("calls: library path names a FIFO", Collections.emptyList(), calls());

        Object[][] cases = {
            // name, JAD path, JAR path
            {"JAD is a FIFO", fifo, JAR},
            {"JAR is a FIFO", JAD, fifo},
            {"JAD is a device", "/dev/zero", JAR},
            {"JAR is a folder", JAD, folder.toString()},
        };
        for (Object[] row : cases) {
            prepare(FAKE, FAKE, PHONE);
            check("refused: " + row[0], FILE_REFUSED, installMidlet("ttyACM0", (String) row[1], (String) row[2]));
            check("refused before any call: " + row[0], Collections.emptyList(), calls());
        }
        Files.delete(Paths.get(fifo));
        Files.delete(folder);
    }

    // --- helpers -------------------------------------------------------------

    private static void prepare(String deviceManagement, String fileSystem, String script) throws IOException {
        Files.write(CONFIG, ("DMAPI=" + deviceManagement + "\nFSAPI=" + fileSystem + "\n")
                                .getBytes(StandardCharsets.UTF_8));
        Files.write(SCRIPT, script.getBytes(StandardCharsets.UTF_8));
        Files.deleteIfExists(LOG);
    }

    private static List<String> calls() throws IOException {
        if (!Files.exists(LOG))
            return new ArrayList<>();
        return Files.readAllLines(LOG, StandardCharsets.UTF_8);
    }

    private static void check(String name, Object expected, Object actual) {
        if (expected.equals(actual))
            return;
        ++failures;
        System.err.println("FAIL " + name + "\n  expected: " + expected + "\n  actual:   " + actual);
    }
}
