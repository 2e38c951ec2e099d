import java.io.FileWriter;
import java.io.PrintWriter;
import java.net.InetSocketAddress;
import java.util.ArrayList;
import java.util.Collection;
import java.util.List;
import java.util.concurrent.BlockingQueue;
import java.util.concurrent.LinkedBlockingQueue;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicReference;

import org.chromium.sdk.Breakpoint;
import org.chromium.sdk.Browser;
import org.chromium.sdk.BrowserFactory;
import org.chromium.sdk.BrowserTab;
import org.chromium.sdk.CallFrame;
import org.chromium.sdk.JsArray;
import org.chromium.sdk.ConnectionLogger;
import org.chromium.sdk.DebugContext;
import org.chromium.sdk.DebugEventListener;
import org.chromium.sdk.JavascriptVm;
import org.chromium.sdk.JsEvaluateContext;
import org.chromium.sdk.JsObject;
import org.chromium.sdk.JsScope;
import org.chromium.sdk.JsValue;
import org.chromium.sdk.JsVariable;
import org.chromium.sdk.Script;
import org.chromium.sdk.TabDebugEventListener;

// Drives the real legacy-protocol Java client through whole debugging
// sessions against the simulator on 127.0.0.1 (port 9222, or LEGACY_PORT)
// and prints one line per step with what the client reported; the raw
// traffic goes to the file named by the first argument. The second names the
// app's source folder as a URL ending in "/" (what the tab shows). The app is
// run-session.sh's: main.js counts in tick() (line 7 calls add(), whose body
// starts on line 2; line 8 sets the title); later.js, which the page loads
// only when asked, returns from later() on line 1. main.js also holds the
// arrays "numbers" (1,000 elements) and "nested".
public class LegacyDriver {
    static final int WAIT_S = 120;
    static final int PORT = Integer.parseInt(System.getenv().getOrDefault("LEGACY_PORT", "9222"));
    static PrintWriter wire;
    static int failures = 0;

    static final long START = System.currentTimeMillis();

    static void step(String what, Object result) {
        System.out.println(String.format("%6.1fs ", (System.currentTimeMillis() - START) / 1000.0) + "STEP " + what + " -> " + result);
        System.out.flush();
    }

    static void fail(String what, Object why) {
        ++failures;
        System.out.println("FAIL " + what + " -> " + why);
        System.out.flush();
    }

    static class Listener implements TabDebugEventListener, DebugEventListener {
        final BlockingQueue<Object> events = new LinkedBlockingQueue<Object>();
        public DebugEventListener getDebugEventListener() { return this; }
        public void navigated(String newUrl) { events.add("navigated " + newUrl); }
        public void closed() { events.add("closed"); }
        public void suspended(DebugContext context) { events.add(context); }
        public void resumed() { events.add("resumed"); }
        public void disconnected() { events.add("disconnected"); }
        public void scriptLoaded(Script newScript) { }
        public void scriptCollected(Script script) { collected.add(name(script)); }
        final BlockingQueue<String> collected = new LinkedBlockingQueue<String>();
        public VmStatusListener getVmStatusListener() { return null; }
        public void scriptContentChanged(Script newScript) { }

        DebugContext nextSuspend() throws InterruptedException {
            long end = System.currentTimeMillis() + WAIT_S * 1000L;
            while (System.currentTimeMillis() < end) {
                Object e = events.poll(end - System.currentTimeMillis(), TimeUnit.MILLISECONDS);
                if (e instanceof DebugContext)
                    return (DebugContext) e;
                if (e != null && !"resumed".equals(e))
                    System.out.println("  (event " + e + ")");
            }
            return null;
        }

        boolean waitFor(String name) throws InterruptedException {
            long end = System.currentTimeMillis() + WAIT_S * 1000L;
            while (System.currentTimeMillis() < end) {
                Object e = events.poll(end - System.currentTimeMillis(), TimeUnit.MILLISECONDS);
                if (name.equals(e))
                    return true;
            }
            return false;
        }
    }

    static ConnectionLogger.Factory loggerFactory = new ConnectionLogger.Factory() {
        public ConnectionLogger newConnectionLogger() {
            return new ConnectionLogger() {
                StreamListener listener(final String dir) {
                    return new StreamListener() {
                        public void addContent(CharSequence text) {
                            synchronized (wire) { wire.print(dir + text); wire.flush(); }
                        }
                        public void addSeparator() {
                            synchronized (wire) { wire.println(); wire.flush(); }
                        }
                    };
                }
                public StreamListener getIncomingStreamListener() { return listener("<< "); }
                public StreamListener getOutgoingStreamListener() { return listener(">> "); }
                public void setConnectionCloser(ConnectionCloser c) { }
                public void start() { }
                public void handleEos() { synchronized (wire) { wire.println("== EOS"); wire.flush(); } }
            };
        }
    };

    static String value(JsValue v) {
        if (v == null)
            return "null";
        JsObject o = v.asObject();
        String s = v.getType() + " " + v.getValueString();
        if (o != null)
            s += " class=" + o.getClassName();
        return s;
    }

    static String variables(Collection<? extends JsVariable> vars, int depth) {
        List<String> out = new ArrayList<String>();
        for (JsVariable var : vars) {
            String s = var.getName() + "=" + (var.isReadable() ? value(var.getValue()) : "<unreadable>");
            JsObject o = var.isReadable() && var.getValue() != null ? var.getValue().asObject() : null;
            if (o != null && depth > 0)
                s += " {" + variables(o.getProperties(), depth - 1) + " | internal: "
                     + variables(o.getInternalProperties(), 0) + "}";
            out.add(s);
        }
        return String.join(", ", out);
    }

    // A script's file name, or its id for code without a URL.
    static String name(Script script) {
        if (script == null)
            return "?";
        return script.getName() == null ? "(no URL, id " + script.getId() + ")" : script.getName().replaceAll(".*/", "");
    }

    static String frames(DebugContext context) {
        List<String> out = new ArrayList<String>();
        for (CallFrame frame : context.getCallFrames())
            out.add(frame.getFunctionName() + "@" + name(frame.getScript()) + ":" + frame.getStatementStartPosition().getLine());
        return out.toString();
    }

    // Blocking calls wait for the client's reader thread, which runs the
    // callback: the value is expanded after the callback has returned.
    static String evaluate(JsEvaluateContext context, String expression, int depth) {
        final AtomicReference<Object> result = new AtomicReference<Object>("no answer");
        context.evaluateSync(expression, null, new JsEvaluateContext.EvaluateCallback() {
            public void success(JsVariable variable) { result.set(variable); }
            public void failure(String errorMessage) { result.set("failure: " + errorMessage); }
        });
        if (!(result.get() instanceof JsVariable))
            return (String) result.get();
        JsValue value = ((JsVariable) result.get()).getValue();
        String s = value(value);
        JsObject o = value.asObject();
        if (o != null && depth > 0)
            s += " {" + variables(o.getProperties(), depth - 1) + " | internal: "
                 + variables(o.getInternalProperties(), 0) + "}";
        return s;
    }

    static JsValue variable(Collection<? extends JsVariable> vars, String name) {
        for (JsVariable var : vars) {
            if (name.equals(var.getName()))
                return var.getValue();
        }
        return null;
    }

    // An array as the client shows it: its length, its first and last
    // elements and every property that is not an element.
    static String array(JsValue value) {
        JsArray a = value == null || value.asObject() == null ? null : value.asObject().asArray();
        if (a == null)
            return "not an array: " + value(value);
        int length = a.length();
        String s = "array length " + length + ", elements " + a.toSparseArray().size();
        if (length > 0)
            s += ", [0]=" + value(a.get(0).getValue()) + ", [" + (length - 1) + "]="
                 + value(a.get(length - 1).getValue());
        List<String> named = new ArrayList<String>();
        for (JsVariable property : a.getProperties()) {
            if (!property.getName().matches("\\[\\d+\\]"))
                named.add(property.getName() + "=" + value(property.getValue()));
        }
        return s + ", other properties " + named;
    }

    static JsValue evaluateValue(JsEvaluateContext context, String expression) {
        final AtomicReference<JsVariable> result = new AtomicReference<JsVariable>();
        context.evaluateSync(expression, null, new JsEvaluateContext.EvaluateCallback() {
            public void success(JsVariable variable) { result.set(variable); }
            public void failure(String errorMessage) { }
        });
        return result.get() == null ? null : result.get().getValue();
    }

    static boolean resume(DebugContext context, DebugContext.StepAction action) {
        final AtomicReference<String> outcome = new AtomicReference<String>();
        final java.util.concurrent.CountDownLatch done = new java.util.concurrent.CountDownLatch(1);
        context.continueVm(action, 1, new DebugContext.ContinueCallback() {
            public void success() { outcome.set("ok"); done.countDown(); }
            public void failure(String errorMessage) { outcome.set(errorMessage); done.countDown(); }
        });
        try {
            done.await(WAIT_S, TimeUnit.SECONDS);
        } catch (InterruptedException e) {
            return false;
        }
        return "ok".equals(outcome.get());
    }

    static Breakpoint setBreakpoint(JavascriptVm vm, String script, int line) throws InterruptedException {
        final BlockingQueue<Object> result = new LinkedBlockingQueue<Object>();
        vm.setBreakpoint(new Breakpoint.Target.ScriptName(script), line, Breakpoint.EMPTY_VALUE, true, null,
                         new JavascriptVm.BreakpointCallback() {
                             public void success(Breakpoint b) { result.add(b); }
                             public void failure(String errorMessage) { result.add(errorMessage); }
                         }, null);
        Object r = result.poll(WAIT_S, TimeUnit.SECONDS);
        if (r instanceof Breakpoint)
            return (Breakpoint) r;
        fail("setBreakpoint " + script + ":" + line, r);
        return null;
    }

    static String scripts(JavascriptVm vm) throws InterruptedException {
        final BlockingQueue<String> result = new LinkedBlockingQueue<String>();
        vm.getScripts(new JavascriptVm.ScriptsCallback() {
            public void success(Collection<Script> scripts) {
                List<String> names = new ArrayList<String>();
                for (Script s : scripts)
                    names.add(name(s) + " lines " + s.getStartLine() + "-" + s.getEndLine()
                              + (s.hasSource() ? " with source" : ""));
                result.add(names.toString());
            }
            public void failure(String errorMessage) { result.add("failure: " + errorMessage); }
        });
        String r = result.poll(WAIT_S, TimeUnit.SECONDS);
        return r == null ? "no answer" : r;
    }

    static BrowserTab attach(String session, Listener listener) throws Exception {
        Browser browser = BrowserFactory.getInstance().create(new InetSocketAddress("127.0.0.1", PORT),
                                                              loggerFactory);
        Browser.TabFetcher fetcher = browser.createTabFetcher();
        List<? extends Browser.TabConnector> tabs = fetcher.getTabs();
        List<String> urls = new ArrayList<String>();
        for (Browser.TabConnector tab : tabs)
            urls.add(tab.getUrl().replaceAll(".*/([^/]*/[^/]*)$", ".../$1"));
        step(session + " list tabs", urls);
        if (tabs.isEmpty())
            return null;
        BrowserTab tab = tabs.get(0).attach(listener);
        step(session + " attach", tab != null && tab.isAttached() ? "attached, V8 " + tab.getVersion() : "not attached");
        fetcher.dismiss();
        return tab;
    }

    static void check(String what, boolean ok, Object detail) {
        if (ok)
            step(what, detail);
        else
            fail(what, detail);
    }

    static Breakpoint setBreakpoint(JavascriptVm vm, Breakpoint.Target target, int line, String condition,
                                    int ignoreCount) throws InterruptedException {
        final BlockingQueue<Object> result = new LinkedBlockingQueue<Object>();
        JavascriptVm.BreakpointCallback callback = new JavascriptVm.BreakpointCallback() {
            public void success(Breakpoint b) { result.add(b); }
            public void failure(String errorMessage) { result.add(errorMessage); }
        };
        if (ignoreCount == Breakpoint.EMPTY_VALUE)
            vm.setBreakpoint(target, line, Breakpoint.EMPTY_VALUE, true, condition, callback, null);
        else
            vm.getIgnoreCountBreakpointExtension().setBreakpoint(vm, target, line, Breakpoint.EMPTY_VALUE, true,
                                                                 condition, ignoreCount, callback, null);
        Object r = result.poll(WAIT_S, TimeUnit.SECONDS);
        return r instanceof Breakpoint ? (Breakpoint) r : null;
    }

    static String clear(Breakpoint breakpoint) throws InterruptedException {
        final BlockingQueue<String> cleared = new LinkedBlockingQueue<String>();
        breakpoint.clear(new JavascriptVm.BreakpointCallback() {
            public void success(Breakpoint b) { cleared.add("cleared"); }
            public void failure(String errorMessage) { cleared.add("failure: " + errorMessage); }
        }, null);
        return cleared.poll(WAIT_S, TimeUnit.SECONDS);
    }

    static DebugContext suspend(JavascriptVm vm, Listener listener) throws InterruptedException {
        final BlockingQueue<String> suspended = new LinkedBlockingQueue<String>();
        vm.suspend(new JavascriptVm.SuspendCallback() {
            public void success() { suspended.add("ok"); }
            public void failure(Exception reason) { suspended.add("failure: " + reason); }
        });
        suspended.poll(WAIT_S, TimeUnit.SECONDS);
        return listener.nextSuspend();
    }

    // Has the stopped page run code later, once it runs on: what a developer
    // types at a break to start code without a URL, a script load or a reload.
    static String later(JavascriptVm vm, Listener listener, String code) throws InterruptedException {
        DebugContext context = suspend(vm, listener);
        if (context == null)
            return "no suspend";
        String result = evaluate(context.getGlobalEvaluateContext(), "setTimeout(function () { " + code + " }, 0)", 0);
        return resume(context, DebugContext.StepAction.CONTINUE) ? result : "not resumed";
    }

    static List<Long> hits(DebugContext context) {
        List<Long> ids = new ArrayList<Long>();
        for (Breakpoint b : context.getBreakpointsHit())
            ids.add(b.getId());
        return ids;
    }

    // Off the usual road: code without a URL, breakpoints that share a line,
    // breakpoints by the source folder's URL and before their script loads,
    // a reload, and what the engine does not support.
    static void thirdSession(String sourceFolder) throws Exception {
        Listener listener = new Listener();
        BrowserTab vm = attach("3", listener);
        if (vm == null) {
            fail("3 attach", "no tab");
            return;
        }
        step("3 scripts", scripts(vm));

        String[][] withoutUrl = {
            {"eval", "eval('var e = 1;\\ndebugger;\\ne = 2;');"},
            {"new Function", "new Function('var f = 1;\\ndebugger;\\nf = 2;')();"},
            {"the debugger's own function", "window.madeHere = function () {\n    debugger;\n}; madeHere();"},
        };
        for (String[] code : withoutUrl) {
            step("3 " + code[0] + ": started", later(vm, listener, code[1]));
            DebugContext context = listener.nextSuspend();
            CallFrame top = context == null ? null : context.getCallFrames().get(0);
            check("3 " + code[0] + ": break reported in its script", top != null && top.getScript() != null,
                  context == null ? "no suspend" : frames(context));
            check("3 " + code[0] + ": resumed", context != null && resume(context, DebugContext.StepAction.CONTINUE)
                  && listener.waitFor("resumed"), "resumed reported");
        }
        step("3 scripts with code without a URL", scripts(vm));

        Breakpoint first = setBreakpoint(vm, new Breakpoint.Target.ScriptName("main.js"), 8, null, Breakpoint.EMPTY_VALUE);
        Breakpoint second = setBreakpoint(vm, new Breakpoint.Target.ScriptName("main.js"), 8, "counter < 0",
                                          Breakpoint.EMPTY_VALUE);
        check("3 two breakpoints on line 8", first != null && second != null && first.getId() != second.getId(),
              (first == null ? "none" : "id " + first.getId()) + ", " + (second == null ? "none" : "id " + second.getId()
              + " if counter < 0"));
        DebugContext context = listener.nextSuspend();
        check("3 break: the first only", context != null && first != null && hits(context).equals(
              java.util.Collections.singletonList(first.getId())), context == null ? "no suspend" : "hit " + hits(context));
        step("3 clear the first", clear(first));
        second.setCondition("counter > 0");
        final BlockingQueue<String> flushed = new LinkedBlockingQueue<String>();
        second.flush(new JavascriptVm.BreakpointCallback() {
            public void success(Breakpoint b) { flushed.add("changed"); }
            public void failure(String errorMessage) { flushed.add("failure: " + errorMessage); }
        }, null);
        step("3 change the second's condition to counter > 0", flushed.poll(WAIT_S, TimeUnit.SECONDS));
        resume(context, DebugContext.StepAction.CONTINUE);
        context = listener.nextSuspend();
        check("3 break: the second only", context != null && hits(context).equals(
              java.util.Collections.singletonList(second.getId())), context == null ? "no suspend" : "hit " + hits(context));
        step("3 clear the second", clear(second));
        resume(context, DebugContext.StepAction.CONTINUE);

        if (sourceFolder != null) {
            Breakpoint bySource = setBreakpoint(vm, new Breakpoint.Target.ScriptName(sourceFolder + "main.js"), 8, null,
                                                Breakpoint.EMPTY_VALUE);
            step("3 setbreakpoint by the source folder's URL", bySource == null ? "none" : "id " + bySource.getId());
            context = listener.nextSuspend();
            check("3 break by the source folder's URL", context != null && bySource != null
                  && hits(context).equals(java.util.Collections.singletonList(bySource.getId())),
                  context == null ? "no suspend" : frames(context) + " hit " + hits(context));
            step("3 clear it", clear(bySource));
            resume(context, DebugContext.StepAction.CONTINUE);
        }

        Breakpoint beforeLoad = setBreakpoint(vm, new Breakpoint.Target.ScriptName("later.js"), 1, null,
                                              Breakpoint.EMPTY_VALUE);
        check("3 setbreakpoint in later.js before it loads", beforeLoad != null,
              beforeLoad == null ? "refused" : "id " + beforeLoad.getId());
        step("3 the page loads later.js", later(vm, listener, "var s = document.createElement('script');"
             + " s.src = 'later.js'; document.head.appendChild(s);"));
        context = listener.nextSuspend();
        check("3 break in later.js", context != null && beforeLoad != null
              && hits(context).equals(java.util.Collections.singletonList(beforeLoad.getId())),
              context == null ? "no suspend" : frames(context) + " hit " + hits(context));
        step("3 scripts with later.js", scripts(vm));
        step("3 clear it", clear(beforeLoad));
        resume(context, DebugContext.StepAction.CONTINUE);

        step("3 reload", later(vm, listener, "location.reload();"));
        String scripts = scripts(vm);
        for (long end = System.currentTimeMillis() + WAIT_S * 1000L;
             (scripts.contains("later.js") || !scripts.contains("main.js")) && System.currentTimeMillis() < end;
             scripts = scripts(vm))
            Thread.sleep(200);
        List<String> collected = new ArrayList<String>();
        listener.collected.drainTo(collected);
        check("3 after the reload: the old scripts collected", collected.contains("later.js")
              && collected.contains("main.js"), collected);
        check("3 after the reload: only the new page's scripts", !scripts.contains("later.js")
              && !scripts.contains("no URL"), scripts);

        Breakpoint counted = setBreakpoint(vm, new Breakpoint.Target.ScriptName("main.js"), 8, null, 3);
        check("3 setbreakpoint with an ignore count: refused", counted == null, counted == null ? "refused" : "accepted");
        final BlockingQueue<String> mode = new LinkedBlockingQueue<String>();
        vm.setBreakOnException(JavascriptVm.ExceptionCatchMode.ALL, new org.chromium.sdk.util.GenericCallback<JavascriptVm.ExceptionCatchMode>() {
            public void success(JavascriptVm.ExceptionCatchMode value) { mode.add("accepted " + value); }
            public void failure(Exception exception) { mode.add("failure: " + exception.getMessage()); }
        }, null);
        String modeResult = mode.poll(WAIT_S, TimeUnit.SECONDS);
        check("3 break on exceptions (flags): refused", modeResult != null && modeResult.startsWith("failure"), modeResult);
        check("3 detach", vm.detach(), "detached");
    }

    static String scriptIds(JavascriptVm vm, String nameEnd) throws InterruptedException {
        final BlockingQueue<String> result = new LinkedBlockingQueue<String>();
        vm.getScripts(new JavascriptVm.ScriptsCallback() {
            public void success(Collection<Script> scripts) {
                List<String> found = new ArrayList<String>();
                for (Script s : scripts) {
                    if (s.getName() != null && s.getName().endsWith(nameEnd))
                        found.add("id " + s.getId() + " line " + s.getStartLine() + " "
                                  + (s.getSource() == null ? "" : s.getSource().split("\n")[0]));
                }
                result.add(found.toString());
            }
            public void failure(String errorMessage) { result.add("failure: " + errorMessage); }
        });
        String r = result.poll(WAIT_S, TimeUnit.SECONDS);
        return r == null ? "no answer" : r;
    }

    // The top frame: its function and line.
    static String top(DebugContext context) {
        CallFrame frame = context.getCallFrames().get(0);
        return frame.getFunctionName() + ":" + frame.getStatementStartPosition().getLine();
    }

    static JsVariable named(Collection<? extends JsVariable> vars, String name) {
        for (JsVariable var : vars) {
            if (name.equals(var.getName()))
                return var;
        }
        return null;
    }

    // What users of this protocol met: inline scripts a page adds at run
    // time, values of every kind in one pause, a throw in a try block, and a
    // page whose script does not return.
    static void fourthSession() throws Exception {
        Listener listener = new Listener();
        BrowserTab vm = attach("4", listener);
        if (vm == null) {
            fail("4 attach", "no tab");
            return;
        }
        step("4 scripts", scripts(vm));

        step("4 two inline scripts added", later(vm, listener, "function addInline(code) {"
             + " var s = document.createElement('script'); s.text = code; document.head.appendChild(s);"
             + " document.head.removeChild(s); }"
             + " addInline('function earlyFn() {\\n    return \\'early\\';\\n}\\n');"
             + " addInline('function laterFn() {\\n    return \\'later\\';\\n}\\n');"));
        String inline = scriptIds(vm, "index.html");
        for (long end = System.currentTimeMillis() + WAIT_S * 1000L;
             !inline.contains("laterFn") && System.currentTimeMillis() < end; inline = scriptIds(vm, "index.html"))
            Thread.sleep(200);
        check("4 getScripts lists both inline scripts", inline.contains("earlyFn") && inline.contains("laterFn"), inline);
        long earlyId = -1;
        java.util.regex.Matcher m = java.util.regex.Pattern.compile("id (\\d+) line \\d+ function earlyFn").matcher(inline);
        if (m.find())
            earlyId = Long.parseLong(m.group(1));
        Breakpoint byId = setBreakpoint(vm, new Breakpoint.Target.ScriptId(earlyId), 1, null, Breakpoint.EMPTY_VALUE);
        step("4 setbreakpoint by earlyFn's script id " + earlyId + ", line 1", byId == null ? "none" : "id " + byId.getId());
        step("4 the page calls laterFn() then earlyFn()", later(vm, listener, "laterFn(); earlyFn();"));
        DebugContext context = listener.nextSuspend();
        check("4 break by script id: in earlyFn only", context != null
              && "earlyFn".equals(context.getCallFrames().get(0).getFunctionName()),
              context == null ? "no suspend" : frames(context) + " script id "
              + context.getCallFrames().get(0).getScript().getId());
        if (byId != null)
            step("4 clear it", clear(byId));
        if (context != null)
            resume(context, DebugContext.StepAction.CONTINUE);

        step("4 values in one pause", later(vm, listener, "(function () {"
             + " var holder = { plain: 1 };"
             + " Object.defineProperty(holder, 'answer', { get: function () { return 42; }, enumerable: true });"
             + " Object.defineProperty(holder, 'broken', { get: function () { throw new Error('no'); }, enumerable: true });"
             + " var element = document.createElement('div'); element.id = 'probe';"
             + " var pattern = /ab+c/gi; var error = new Error('odd ' + 5);"
             + " var cyc = { name: 'cyc' }; cyc.child = { parent: cyc };"
             + " debugger; })();"));
        context = listener.nextSuspend();
        if (context != null) {
            List<? extends JsVariable> locals = context.getCallFrames().get(0).getVariableScopes().get(0).getVariables();
            JsObject holder = named(locals, "holder").getValue().asObject();
            for (String name : new String[] {"answer", "broken"}) {
                JsVariable p = holder.getProperty(name);
                step("4 holder." + name, p == null ? "missing" : value(p.getValue()) + ", asObjectProperty "
                     + (p.asObjectProperty() == null ? "null (not in this SDK)" : "getter " + value(p.asObjectProperty().getGetter())));
            }
            JsObject element = named(locals, "element").getValue().asObject();
            JsVariable id = element.getProperty("id");
            JsVariable tagName = element.getProperty("tagName");
            check("4 DOM element's properties", element.getProperties().size() > 0 && id != null,
                  element.getProperties().size() + " properties, id=" + (id == null ? "none" : value(id.getValue()))
                  + ", tagName=" + (tagName == null ? "none" : value(tagName.getValue())));
            JsValue pattern = named(locals, "pattern").getValue();
            JsValue error = named(locals, "error").getValue();
            check("4 RegExp getValueString", "/ab+c/gi".equals(pattern.getValueString()), value(pattern));
            check("4 Error", error.getType() == JsValue.Type.TYPE_ERROR, value(error));
            JsObject cyc = named(locals, "cyc").getValue().asObject();
            JsObject parent = cyc.getProperty("child").getValue().asObject().getProperty("parent").getValue().asObject();
            check("4 cyc.child.parent.getRefId() == cyc.getRefId()", cyc.getRefId().equals(parent.getRefId()),
                  "cyc " + cyc.getRefId() + ", cyc.child.parent " + parent.getRefId());
            resume(context, DebugContext.StepAction.CONTINUE);
        }

        step("4 a throw in a try block", later(vm, listener, "var inner = function () {\n"
             + "    throw new Error('thrown');\n};\n(function () {\n    try {\n        debugger;\n"
             + "        inner();\n    } catch (e) {\n        var message = e.message;\n        return message;\n"
             + "    }\n})();"));
        context = listener.nextSuspend();
        List<String> stops = new ArrayList<String>();
        for (int i = 0; i < 3 && context != null; ++i) {
            stops.add(top(context));
            resume(context, DebugContext.StepAction.IN);
            context = listener.nextSuspend();
        }
        if (context != null) {
            stops.add(top(context));
            List<String> types = new ArrayList<String>();
            for (JsScope scope : context.getCallFrames().get(0).getVariableScopes())
                types.add(String.valueOf(scope.getType()));
            step("4 step in x3 from debugger;", stops);
            step("4 scopes in the catch block", types);
            resume(context, DebugContext.StepAction.OVER);
            context = listener.nextSuspend();
            stops.clear();
            stops.add(context == null ? "none" : top(context));
            if (context != null) {
                resume(context, DebugContext.StepAction.OVER);
                context = listener.nextSuspend();
            }
            stops.add(context == null ? "none" : top(context));
            step("4 step over x2 from the catch block", stops);
            if (context != null)
                resume(context, DebugContext.StepAction.CONTINUE);
        }

        step("4 a script that runs 8 s", later(vm, listener, "var end = Date.now() + 8000; while (Date.now() < end) {}"));
        Thread.sleep(1500);
        final BlockingQueue<String> suspended = new LinkedBlockingQueue<String>();
        long asked = System.currentTimeMillis();
        vm.suspend(new JavascriptVm.SuspendCallback() {
            public void success() { suspended.add("ok"); }
            public void failure(Exception reason) { suspended.add("failure: " + reason.getMessage()); }
        });
        String answer = suspended.poll(WAIT_S, TimeUnit.SECONDS);
        step("4 suspend of the busy page", answer + " after " + (System.currentTimeMillis() - asked) + " ms");
        if ("ok".equals(answer)) {
            context = listener.nextSuspend();
            if (context != null)
                resume(context, DebugContext.StepAction.CONTINUE);
        }
        Thread.sleep(7000);
        check("4 detach", vm.detach(), "detached");
    }

    public static void main(String[] args) throws Exception {
        wire = new PrintWriter(new FileWriter(args.length > 0 ? args[0] : "wire.log"));
        Listener listener = new Listener();
        BrowserTab vm = attach("1", listener);
        if (vm == null) {
            fail("attach", "no tab");
            System.exit(1);
        }
        // The app may still be loading: its script is waited for.
        String scripts = scripts(vm);
        for (long end = System.currentTimeMillis() + WAIT_S * 1000L;
             !scripts.contains("main.js") && System.currentTimeMillis() < end; scripts = scripts(vm))
            Thread.sleep(500);
        step("1 scripts", scripts);
        Breakpoint tickBreakpoint = setBreakpoint(vm, "main.js", 7);
        step("1 setbreakpoint main.js:7", tickBreakpoint == null ? "none" : "id " + tickBreakpoint.getId());

        DebugContext context = listener.nextSuspend();
        if (context == null) {
            fail("1 break at main.js:7", "no suspend within " + WAIT_S + " s");
            System.exit(1);
        }
        check("1 break at main.js:7", context.getCallFrames().get(0).getStatementStartPosition().getLine() == 7,
              "state " + context.getState() + ", breakpoints hit " + context.getBreakpointsHit().size()
              + ", frames " + frames(context));
        CallFrame top = context.getCallFrames().get(0);
        step("1 receiver", variables(java.util.Collections.singletonList(top.getReceiverVariable()), 0));
        for (JsScope scope : top.getVariableScopes()) {
            long opened = System.nanoTime();
            List<? extends JsVariable> scopeVariables = scope.getVariables();
            String vars = scope.getType() == JsScope.Type.GLOBAL
                ? scopeVariables.size() + " variables, opened in "
                  + String.format("%.0f ms", (System.nanoTime() - opened) / 1e6)
                  + ", numbers=" + array(variable(scopeVariables, "numbers"))
                : variables(scopeVariables, 1);
            step("1 scope " + scope.getType(), vars);
        }
        int globals = 0;
        for (JsScope scope : top.getVariableScopes())
            globals += scope.getType() == JsScope.Type.GLOBAL ? 1 : 0;
        check("1 one GLOBAL scope", globals == 1, globals + " GLOBAL scopes");
        JsValue numbers = evaluateValue(context.getGlobalEvaluateContext(), "numbers");
        check("1 evaluate an array of 1,000 'numbers'",
              numbers != null && numbers.asObject() != null && numbers.asObject().asArray() != null
              && numbers.asObject().asArray().length() == 1000, array(numbers));
        JsValue nested = evaluateValue(context.getGlobalEvaluateContext(), "nested");
        JsArray outer = nested == null || nested.asObject() == null ? null : nested.asObject().asArray();
        JsArray middle = outer == null || outer.get(1) == null ? null : outer.get(1).getValue().asObject().asArray();
        JsArray inner = middle == null || middle.get(1) == null ? null : middle.get(1).getValue().asObject().asArray();
        check("1 evaluate a nested array 'nested'",
              outer != null && outer.length() == 2 && middle != null && middle.length() == 2 && inner != null
              && inner.length() == 3,
              array(nested) + ", [1]=" + (middle == null ? "none" : array(outer.get(1).getValue()))
              + ", [1][1]=" + (inner == null ? "none" : array(middle.get(1).getValue())));
        step("1 evaluate in frame 'label + counter'", evaluate(top.getEvaluateContext(), "label + counter", 0));
        step("1 evaluate globally 'typeof add + \"/\" + counter'",
             evaluate(context.getGlobalEvaluateContext(), "typeof add + '/' + counter", 0));
        step("1 evaluate an object '({x: 1, list: [1, 'two'], f: add})'",
             evaluate(context.getGlobalEvaluateContext(), "({x: 1, list: [1, 'two'], f: add})", 2));
        step("1 evaluate a throw 'noSuchName'", evaluate(top.getEvaluateContext(), "noSuchName", 0));

        check("1 step in", resume(context, DebugContext.StepAction.IN), "continue accepted");
        context = listener.nextSuspend();
        check("1 step in: on add()'s first statement",
              context != null && "add".equals(context.getCallFrames().get(0).getFunctionName())
              && context.getCallFrames().get(0).getStatementStartPosition().getLine() == 2,
              context == null ? "no suspend" : frames(context));
        top = context.getCallFrames().get(0);
        step("1 scope LOCAL of add", variables(top.getVariableScopes().get(0).getVariables(), 0));

        check("1 step over", resume(context, DebugContext.StepAction.OVER), "continue accepted");
        context = listener.nextSuspend();
        check("1 step over: next line of add()",
              context != null && context.getCallFrames().get(0).getStatementStartPosition().getLine() == 3,
              context == null ? "no suspend" : frames(context));

        check("1 step out", resume(context, DebugContext.StepAction.OUT), "continue accepted");
        context = listener.nextSuspend();
        check("1 step out: back in tick()",
              context != null && "tick".equals(context.getCallFrames().get(0).getFunctionName()),
              context == null ? "no suspend" : frames(context));

        final BlockingQueue<String> cleared = new LinkedBlockingQueue<String>();
        tickBreakpoint.clear(new JavascriptVm.BreakpointCallback() {
            public void success(Breakpoint b) { cleared.add("cleared"); }
            public void failure(String errorMessage) { cleared.add("failure: " + errorMessage); }
        }, null);
        step("1 clear breakpoint", cleared.poll(WAIT_S, TimeUnit.SECONDS));
        check("1 resume", resume(context, DebugContext.StepAction.CONTINUE), "continue accepted");
        check("1 resumed", listener.waitFor("resumed"), "resumed reported");

        final BlockingQueue<String> suspended = new LinkedBlockingQueue<String>();
        vm.suspend(new JavascriptVm.SuspendCallback() {
            public void success() { suspended.add("ok"); }
            public void failure(Exception reason) { suspended.add("failure: " + reason); }
        });
        step("1 suspend", suspended.poll(WAIT_S, TimeUnit.SECONDS));
        context = listener.nextSuspend();
        check("1 suspended on a statement, not a function's header",
              context != null && context.getCallFrames().get(0).getStatementStartPosition().getLine() != 5,
              context == null ? "no suspend" : frames(context));
        check("1 resume after suspend", context != null && resume(context, DebugContext.StepAction.CONTINUE),
              "continue accepted");
        check("1 detach", vm.detach(), "detached, isAttached " + vm.isAttached());

        Listener second = new Listener();
        BrowserTab vm2 = attach("2", second);
        if (vm2 == null) {
            fail("2 attach", "no tab");
            System.exit(1);
        }
        step("2 scripts", scripts(vm2));
        Breakpoint addBreakpoint = setBreakpoint(vm2, "main.js", 2);
        step("2 setbreakpoint main.js:2", addBreakpoint == null ? "none" : "id " + addBreakpoint.getId());
        context = second.nextSuspend();
        check("2 break at main.js:2", context != null, context == null ? "no suspend" : frames(context));
        if (context != null) {
            step("2 scope LOCAL of add",
                 variables(context.getCallFrames().get(0).getVariableScopes().get(0).getVariables(), 0));
            for (JsScope scope : context.getCallFrames().get(0).getVariableScopes()) {
                if (scope.getType() != JsScope.Type.GLOBAL)
                    continue;
                long opened = System.nanoTime();
                int count = scope.getVariables().size();
                step("2 scope GLOBAL", count + " variables, opened in "
                     + String.format("%.0f ms", (System.nanoTime() - opened) / 1e6));
            }
            final BlockingQueue<String> cleared2 = new LinkedBlockingQueue<String>();
            addBreakpoint.clear(new JavascriptVm.BreakpointCallback() {
                public void success(Breakpoint b) { cleared2.add("cleared"); }
                public void failure(String errorMessage) { cleared2.add("failure: " + errorMessage); }
            }, null);
            step("2 clear breakpoint", cleared2.poll(WAIT_S, TimeUnit.SECONDS));
            check("2 resume", resume(context, DebugContext.StepAction.CONTINUE), "continue accepted");
            check("2 resumed", second.waitFor("resumed"), "resumed reported");
        }
        check("2 detach", vm2.detach(), "detached");
        thirdSession(args.length > 1 ? args[1] : null);
        fourthSession();
        System.out.println(failures == 0 ? "ALL STEPS PASSED" : failures + " STEPS FAILED");
        wire.close();
        System.exit(failures == 0 ? 0 : 1);
    }
}
