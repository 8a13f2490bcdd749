#!/usr/bin/python3
"""The page of lumvaro-web in a real browser, as a user works with it.

Headless Chromium, driven through chromedriver, opens the page of a lumvaro-web started on
a free loopback port and does both tasks through the page only: a tender is converted with
an option set, and a priced workbook becomes a bid after the check's note is accepted with
"Trotzdem erstellen". What the browser downloads must equal what the batch modes write from
the same files and entries, and the page must show the run's messages and the bid's sums.
A letter instead of a tender must be refused on the page in German, and no run may leave
its folder behind.

Exits 77 with one line when the browser, its driver, Selenium or the samples are missing.
With --screenshots FOLDER it also saves the page after each task (docs/web-*.png).
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
except ImportError:  # the test skips, saying so
    webdriver = None

SKIPPED = 77
# A tender whose conversion brings a note, so that the page has a message to list.
CONVERTED_TENDER = "xml/boq.x83"
BID_TENDER = "gaeb90/geraeteschuppen.d83"
BIDDER_ENTRIES = {
    "tendername": "Neubau Gerätehaus",
    "client": "Gemeinde Musterhausen",
    "bidder": "Bau GmbH",
    "bidderstreet": "Hauptstraße 1",
    "bidderpostcode": "12345",
    "biddercity": "Musterstadt",
    "currency": "Euro",
    "vat": "19",
}
# The same entries as the bid wizard's batch mode takes them.
BATCH_BID_OPTIONS = {
    "tendername": "--tender",
    "client": "--client",
    "bidder": "--bidder",
    "bidderstreet": "--bidder-street",
    "bidderpostcode": "--bidder-postcode",
    "biddercity": "--bidder-city",
    "currency": "--currency",
    "vat": "--vat",
}
WAIT_SECONDS = 30


def skip(reason):
    print("browser test skipped: " + reason)
    sys.exit(SKIPPED)


def parsed_arguments():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--web", required=True, help="the program lumvaro-web")
    parser.add_argument("--lumvaro", required=True, help="the converter, for its batch mode")
    parser.add_argument("--bietvaro", required=True, help="the bid wizard, for its batch mode")
    parser.add_argument("--workbook-dump", required=True, help="tools/workbook_dump")
    parser.add_argument("--priced-workbook", required=True, help="the test's web_priced_workbook")
    parser.add_argument("--samples", required=True, help="the folder of the public sample files")
    parser.add_argument("--screenshots", help="save the page after each task into this folder")
    arguments = parser.parse_args()
    # The same override the C++ suites honour.
    arguments.samples = os.environ.get("LUMVARO_SAMPLES_DIR", arguments.samples)
    # The driver takes only canonical paths for a file input.
    arguments.samples = os.path.realpath(arguments.samples)
    return arguments


def browser_programs():
    """Chromium and its driver, or a skip that names what is missing."""
    if webdriver is None:
        skip("python3-selenium is not installed")
    chromium = shutil.which("chromium") or shutil.which("chromium-browser")
    if not chromium:
        skip("chromium is not installed")
    driver = shutil.which("chromedriver") or (
        "/usr/bin/chromedriver" if os.access("/usr/bin/chromedriver", os.X_OK) else None)
    if not driver:
        skip("chromium-driver (chromedriver) is not installed")
    return chromium, driver


class WebServer:
    """lumvaro-web on a free loopback port with a temp folder of its own, so that a run
    folder left behind shows there."""

    def __init__(self, program, work_folder):
        self.temp_folder = os.path.join(work_folder, "server-tmp")
        os.mkdir(self.temp_folder)
        self.log_path = os.path.join(work_folder, "server.log")
        self.log = open(self.log_path, "w")
        environment = dict(os.environ, TMPDIR=self.temp_folder)
        self.process = subprocess.Popen([program, "--listen", "127.0.0.1:0"], stdout=subprocess.PIPE,
                                        stderr=self.log, env=environment, text=True)
        # Its first line names the address: "Lumvaro-Web hört auf http://127.0.0.1:PORT/".
        line = self.process.stdout.readline()
        found = re.search(r"http://127\.0\.0\.1:\d+/", line)
        if not found:
            self.stop()
            raise AssertionError("lumvaro-web did not start: " + line + self.log_text())
        self.address = found.group(0)

    def log_text(self):
        if not self.log.closed:
            self.log.flush()
        with open(self.log_path) as log:
            return log.read()

    def temp_folder_empty_soon(self):
        for _ in range(200):
            if not os.listdir(self.temp_folder):
                return True
            time.sleep(0.025)
        return not os.listdir(self.temp_folder)

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.log.close()


def headless_chromium(chromium, driver_program, profile, downloads):
    """A Chromium of the test's own: private profile and downloads, no display, and no
    name resolved but loopback, so that nothing leaves the machine."""
    options = webdriver.ChromeOptions()
    options.binary_location = chromium
    for switch in ("--headless=new", "--window-size=1024,768", "--user-data-dir=" + profile,
                   # The sandbox needs user namespaces that containers and root often lack;
                   # this browser opens nothing but the page on loopback.
                   "--no-sandbox", "--disable-dev-shm-usage", "--disable-gpu",
                   "--no-first-run", "--no-default-browser-check", "--disable-extensions",
                   "--disable-background-networking", "--disable-component-update", "--disable-sync",
                   "--disable-features=Translate,MediaRouter,OptimizationHints",
                   "--host-resolver-rules=MAP * ~NOTFOUND , EXCLUDE 127.0.0.1", "--lang=de-DE"):
        options.add_argument(switch)
    options.add_experimental_option("prefs", {
        "download.default_directory": downloads,
        "download.prompt_for_download": False,
        "safebrowsing.enabled": False,
        "intl.accept_languages": "de-DE,de",
    })
    browser = webdriver.Chrome(service=Service(executable_path=driver_program, log_path=os.devnull),
                               options=options)
    browser.execute_cdp_cmd("Page.setDownloadBehavior", {"behavior": "allow", "downloadPath": downloads})
    # The page itself 1024x768, whatever the headless window keeps for its frame.
    browser.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                            {"width": 1024, "height": 768, "deviceScaleFactor": 1, "mobile": False})
    return browser


class Failures:
    def __init__(self):
        self.lines = []

    def check(self, condition, what):
        if not condition:
            self.lines.append(what)
            print("FAILED: " + what)
        return condition


def wait_for(condition, what, seconds=WAIT_SECONDS):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        result = condition()
        if result:
            return result
        time.sleep(0.05)
    raise AssertionError("waited %d s in vain for %s" % (seconds, what))


def wait_for_download(folder, name):
    """The finished download of that name; Chromium writes it as .crdownload first."""
    path = os.path.join(folder, name)
    wait_for(lambda: os.path.exists(path) and not any(f.endswith(".crdownload") for f in os.listdir(folder)),
             "the download " + name)
    return path


def run(command, **kwargs):
    return subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                          env=dict(os.environ, LC_ALL="C.UTF-8", QT_QPA_PLATFORM="offscreen"), **kwargs)


def workbook_dump(tool, path):
    dumped = run([tool, path])
    if dumped.returncode != 0:
        raise AssertionError("workbook_dump %s: %s" % (path, dumped.stderr))
    return dumped.stdout


def same_bid(ours, theirs):
    """Whether two bids are equal but for the moment each was written: lines may differ
    only in their digits, and only the few lines that carry the date and time."""
    ours_lines, their_lines = ours.splitlines(), theirs.splitlines()
    if len(ours_lines) != len(their_lines):
        return False
    differing = [(a, b) for a, b in zip(ours_lines, their_lines) if a != b]
    digits = re.compile(r"\d")
    return len(differing) <= 3 and all(digits.sub("#", a) == digits.sub("#", b) for a, b in differing)


def shown_messages(browser):
    return [(item.get_attribute("class"), item.text) for item in browser.find_elements(By.CSS_SELECTOR, "#meldungen li")]


def status_text(browser):
    return browser.find_element(By.ID, "meldung").text


def convert_a_tender(browser, server, arguments, work, downloads, failures):
    tender = os.path.join(arguments.samples, CONVERTED_TENDER)
    browser.get(server.address)
    form = browser.find_element(By.ID, "umwandeln-form")
    form.find_element(By.NAME, "file").send_keys(tender)
    subtotals = form.find_element(By.NAME, "subtotals")
    failures.check(not subtotals.is_selected(), "the box for subtotals starts unticked, as in the batch mode")
    subtotals.click()
    form.find_element(By.CSS_SELECTOR, "button[type=submit]").click()
    downloaded = wait_for_download(downloads, "boq.xlsx")

    batch_workbook = os.path.join(work, "batch.xlsx")
    batch = run([arguments.lumvaro, "--batch", tender, "--subtotals", "-o", batch_workbook])
    # 1: written, with the note on a position the page must show as well.
    failures.check(batch.returncode == 1, "lumvaro --batch converts the sample with a note: " + batch.stderr)
    failures.check(workbook_dump(arguments.workbook_dump, downloaded)
                   == workbook_dump(arguments.workbook_dump, batch_workbook),
                   "the downloaded workbook equals the batch mode's")

    # Every line the batch mode reports stands on the page, but that the program ends (the
    # server goes on) and the server's path of the workbook: the page names the download.
    wait_for(lambda: "boq.xlsx" in status_text(browser), "the closing message")
    shown = status_text(browser).splitlines()
    for _, text in shown_messages(browser):
        shown += text.splitlines()
    reported = [line for line in batch.stderr.splitlines()
                if line.strip() and "wird jetzt beendet" not in line and "gespeichert" not in line]
    missing = [line for line in reported if line not in shown]
    failures.check(reported and not missing, "the page shows the run's messages; missing: %r" % missing)
    failures.check("Die Arbeitsmappe ist gespeichert: boq.xlsx" in shown, "the page names the download: %r" % shown)
    failures.check(any(kind == "warnung" for kind, _ in shown_messages(browser)),
                   "the note on a position is listed as a note: %r" % shown_messages(browser))
    failures.check(not any(server.temp_folder in line or "beendet" in line for line in shown),
                   "nothing of the server's folder, and no program that ends: %r" % shown)
    if arguments.screenshots:
        browser.save_screenshot(os.path.join(arguments.screenshots, "web-convert.png"))


def bid_from_priced_workbook(browser, server, arguments, work, downloads, failures):
    tender = os.path.join(arguments.samples, BID_TENDER)
    priced = os.path.join(work, "bepreist.xlsx")
    made = run([arguments.priced_workbook, tender, work, priced])
    if made.returncode != 0:
        raise AssertionError("the priced workbook was not made: " + made.stderr)

    browser.get(server.address)
    form = browser.find_element(By.ID, "angebot-form")
    form.find_element(By.NAME, "workbook").send_keys(priced)
    form.find_element(By.NAME, "tender").send_keys(tender)
    for field, value in BIDDER_ENTRIES.items():
        entry = form.find_element(By.NAME, field)
        entry.clear()
        entry.send_keys(value)
    form.find_element(By.CSS_SELECTOR, "button[type=submit]").click()

    # The first position has no price: the check's note stops the bid until the user decides.
    findings = browser.find_element(By.ID, "befunde")
    wait_for(findings.is_displayed, "the check's findings and „Trotzdem erstellen“")
    failures.check(any(kind == "warnung" and "ohne Einheitspreis" in text for kind, text in shown_messages(browser)),
                   "the unpriced position is shown as a note: %r" % shown_messages(browser))
    failures.check(not os.listdir(downloads), "nothing is downloaded before the user decides")
    browser.find_element(By.ID, "trotzdem").click()
    downloaded = wait_for_download(downloads, "bepreist.d84")
    failures.check(not findings.is_displayed(), "the findings are put away once the bid is made")

    batch_bid = os.path.join(work, "batch.d84")
    command = [arguments.bietvaro, "--batch", priced, "-o", batch_bid, "--tender-file", tender]
    for field, option in BATCH_BID_OPTIONS.items():
        command += [option, BIDDER_ENTRIES[field]]
    batch = run(command)
    failures.check(batch.returncode in (0, 1) and os.path.exists(batch_bid),
                   "bietvaro --batch writes the bid: " + batch.stderr)
    with open(downloaded, encoding="latin-1") as ours, open(batch_bid, encoding="latin-1") as theirs:
        failures.check(same_bid(ours.read(), theirs.read()), "the downloaded bid equals the batch mode's")

    # The sums as the batch mode closes with them: positions, net, VAT and gross.
    summary = wait_for(lambda: "Netto" in status_text(browser) and status_text(browser), "the bid's sums")
    for word in ("Positionen", "Netto", "Mehrwertsteuer", "Brutto"):
        failures.check(word in summary, "the summary shows „%s“: %s" % (word, summary))
    summary_lines = [line for line in summary.splitlines() if "Netto" in line or "Brutto" in line]
    failures.check(summary_lines and all(line.strip() in batch.stderr for line in summary_lines),
                   "the sums shown are the batch mode's: %r / %s" % (summary_lines, batch.stderr))
    if arguments.screenshots:
        browser.save_screenshot(os.path.join(arguments.screenshots, "web-bid.png"))


def refuse_a_letter(browser, server, work, downloads, failures):
    letter = os.path.join(work, "brief.d83")
    with open(letter, "w") as out:
        out.write("Sehr geehrte Damen und Herren,\nanbei unser Angebot.\n")
    browser.get(server.address)
    form = browser.find_element(By.ID, "umwandeln-form")
    form.find_element(By.NAME, "file").send_keys(letter)
    form.find_element(By.CSS_SELECTOR, "button[type=submit]").click()
    refusal = wait_for(lambda: "GAEB" in status_text(browser) and status_text(browser), "the refusal")
    failures.check("brief.d83 wurde nicht erkannt" in refusal and "weder" in refusal,
                   "the refusal names the file and says why: " + refusal)
    failures.check(not os.listdir(downloads), "a refused file downloads nothing")


def empty(folder):
    for name in os.listdir(folder):
        os.remove(os.path.join(folder, name))


def main():
    arguments = parsed_arguments()
    if not os.path.isdir(arguments.samples):
        skip("the sample folder %s is absent" % arguments.samples)
    chromium, driver_program = browser_programs()
    if arguments.screenshots:
        arguments.screenshots = os.path.abspath(arguments.screenshots)
        os.makedirs(arguments.screenshots, exist_ok=True)

    failures = Failures()
    with tempfile.TemporaryDirectory(prefix="lumvaro-browser-") as work:
        downloads = os.path.join(work, "downloads")
        os.mkdir(downloads)
        server = WebServer(arguments.web, work)
        browser = None
        try:
            browser = headless_chromium(chromium, driver_program, os.path.join(work, "profile"), downloads)
            for task in (convert_a_tender, bid_from_priced_workbook):
                task_folder = os.path.join(work, task.__name__)
                os.mkdir(task_folder)
                empty(downloads)
                task(browser, server, arguments, task_folder, downloads, failures)
            empty(downloads)
            refuse_a_letter(browser, server, work, downloads, failures)
            failures.check(server.temp_folder_empty_soon(), "no run leaves its folder behind")
            # The refusals' statuses are logged as failed loads; a script error or a blocked
            # resource of the page is what must not be there.
            errors = [entry for entry in browser.get_log("browser")
                      if entry.get("level") == "SEVERE" and entry.get("source") != "network"]
            failures.check(not errors, "the browser's console has no errors: %r" % errors)
        except Exception as problem:
            # The driver's messages end in a stack of addresses that says nothing.
            failures.check(False, "%s: %s" % (type(problem).__name__, str(problem).split("\nStacktrace:")[0]))
        finally:
            if browser:
                browser.quit()
            server.stop()
        if failures.lines:
            print("lumvaro-web's log:\n" + server.log_text())
    if failures.lines:
        print("%d check(s) failed" % len(failures.lines))
        return 1
    print("browser test passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
