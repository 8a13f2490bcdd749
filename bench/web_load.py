#!/usr/bin/python3
"""lumvaro-web under load, on loopback only, in two modes.

load        8 clients convert the samples for --duration seconds (60); every answer must be
            200 with the workbook the batch mode writes from the same file. Then, for half
            that time (at least 25 s), slow uploads, 16 stalled uploads and aborted uploads
            come in while 6 clients keep converting, and those must keep getting right
            answers without waiting for the stalled ones to time out. Afterwards no run
            folder may be left, and the server's peak memory is printed.
throughput  the same conversions served to 8 concurrent clients against `lumvaro --batch`
            run on the same files two processes at a time, measured in the same run, round
            by round in turn (--rounds, 10); prints
            both in conversions per second, their ratio (goal: at least 1.5) and the
            server's peak memory.

Exits 1 on any wrong answer or folder left behind, 77 when the samples are absent.

    bench/web_load.py load --build build
    bench/web_load.py throughput --build build --rounds 10
"""
import argparse
import concurrent.futures
import hashlib
import io
import os
import re
import socket
import subprocess
import sys
import tempfile
import threading
import time
import zipfile

REPOSITORY = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# Uploads bounded in number, whatever the duration: the run never grows without end.
MAX_REQUESTS = 20000
# More stalled uploads than the server has runs and waiting runs together.
STALLED_UPLOADS = 16
KEPT_ANSWERING_SECONDS = 10
SLOW_BYTES_PER_STEP = 64
SLOW_STEP_SECONDS = 0.2


def parsed_arguments():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("mode", choices=("load", "throughput"))
    parser.add_argument("--build", default=os.path.join(REPOSITORY, "build"), help="the build tree (build)")
    parser.add_argument("--samples", default=os.environ.get(
        "LUMVARO_SAMPLES_DIR", os.path.join(REPOSITORY, "..", "shared", "samples")))
    parser.add_argument("--clients", type=int, default=8, help="clients at once (8)")
    parser.add_argument("--duration", type=float, default=60, help="load: seconds of the plain load (60)")
    parser.add_argument("--rounds", type=int, default=10,
                        help="throughput: how often each sample is converted by each side (10)")
    parser.add_argument("--workers", type=int, default=os.cpu_count(),
                        help="the server's runs at once, and the batch processes at once (the number of cores)")
    return parser.parse_args()


# --- the samples and what the batch mode makes of them ------------------------------------

# The parts that say when a workbook was written and where its source lay: they differ
# between any two runs, the rest must not.
RUN_PARTS = ("docProps/core.xml", "docProps/custom.xml")


def workbook_content(data):
    """A digest of a workbook's sheets and styles, equal for two runs on the same file."""
    with zipfile.ZipFile(io.BytesIO(data)) as book:
        parts = {name: book.read(name) for name in book.namelist() if name not in RUN_PARTS}
    return hashlib.sha256(repr(sorted(parts.items())).encode()).hexdigest()


class Sample:
    def __init__(self, path, samples_folder):
        self.path = path
        self.name = os.path.relpath(path, samples_folder)
        with open(path, "rb") as source:
            self.data = source.read()
        self.expected = None  # the content of the batch mode's workbook


def tenders(samples_folder, lumvaro, scratch):
    """The samples the batch mode converts completely, each with the content it writes."""
    found = []
    for folder, _, names in sorted(os.walk(samples_folder)):
        for name in sorted(names):
            if re.search(r"\.(d8[1-6]|p8[1-6]|x8[0-9])$", name, re.IGNORECASE):
                found.append(Sample(os.path.join(folder, name), samples_folder))
    converted = []
    for number, sample in enumerate(found):
        target = os.path.join(scratch, "erwartet-%d.xlsx" % number)
        batch = subprocess.run([lumvaro, "--batch", sample.path, "-o", target], stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
        if batch.returncode == 0 and os.path.exists(target):
            with open(target, "rb") as workbook:
                sample.expected = workbook_content(workbook.read())
            converted.append(sample)
    return converted


# --- the server --------------------------------------------------------------------------

class Server:
    """lumvaro-web on a free loopback port with a temp folder of its own, so that every run
    folder left behind shows there."""

    def __init__(self, program, scratch, workers, queue):
        self.temp_folder = os.path.join(scratch, "server-tmp")
        os.mkdir(self.temp_folder)
        self.log = open(os.path.join(scratch, "server.log"), "w")
        self.options = ["--workers", str(workers), "--queue", str(queue)]
        self.process = subprocess.Popen([program, "--listen", "127.0.0.1:0", *self.options],
                                        stdout=subprocess.PIPE, stderr=self.log, text=True,
                                        env=dict(os.environ, TMPDIR=self.temp_folder))
        line = self.process.stdout.readline()
        found = re.search(r"http://127\.0\.0\.1:(\d+)/", line)
        if not found:
            raise SystemExit("lumvaro-web did not start: " + line)
        self.port = int(found.group(1))
        self.memory = MemoryWatch(self.process.pid)

    def folders_left_soon(self):
        for _ in range(100):
            left = os.listdir(self.temp_folder)
            if not left:
                return []
            time.sleep(0.05)
        return os.listdir(self.temp_folder)

    def stop(self):
        self.memory.stop()
        self.process.terminate()
        try:
            self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.log.close()


def status_kilobytes(pid, field):
    try:
        with open("/proc/%d/status" % pid) as status:
            for line in status:
                if line.startswith(field + ":"):
                    return int(line.split()[1])
    except (FileNotFoundError, ProcessLookupError, PermissionError):
        pass
    return 0


def children(pid):
    found = []
    try:
        for task in os.listdir("/proc/%d/task" % pid):
            with open("/proc/%d/task/%s/children" % (pid, task)) as listed:
                found += [int(child) for child in listed.read().split()]
    except (FileNotFoundError, ProcessLookupError):
        pass
    return found


class MemoryWatch:
    """The server's resident memory with the runs it forked, sampled every 20 ms: each run
    is a process of its own, so the server's own high-water mark does not show them."""

    def __init__(self, pid):
        self.pid = pid
        self.peak_total_kb = 0
        self.peak_run_kb = 0
        self.server_hwm_kb = 0
        self.most_runs = 0
        self._stopping = threading.Event()
        self._thread = threading.Thread(target=self._watch, daemon=True)
        self._thread.start()

    def _watch(self):
        while not self._stopping.is_set():
            runs = [status_kilobytes(child, "VmRSS") for child in children(self.pid)]
            total = status_kilobytes(self.pid, "VmRSS") + sum(runs)
            self.peak_total_kb = max(self.peak_total_kb, total)
            self.peak_run_kb = max([self.peak_run_kb] + runs)
            self.most_runs = max(self.most_runs, len(runs))
            self.server_hwm_kb = max(self.server_hwm_kb, status_kilobytes(self.pid, "VmHWM"))
            self._stopping.wait(0.02)

    def stop(self):
        self._stopping.set()
        self._thread.join()

    def report(self):
        return ("peak memory: server and its runs together %.1f MB resident (at most %d runs at once, "
                "the largest run %.1f MB); the server alone VmHWM %.1f MB"
                % (self.peak_total_kb / 1024, self.most_runs, self.peak_run_kb / 1024, self.server_hwm_kb / 1024))


# --- the clients -------------------------------------------------------------------------

BOUNDARY = "lumvaro-bench-4e1f0c"


def convert_request(sample):
    """The whole request of a conversion, as a browser sends it."""
    file_name = os.path.basename(sample.name).replace('"', "_")
    body = ("--%s\r\nContent-Disposition: form-data; name=\"file\"; filename=\"%s\"\r\n"
            "Content-Type: application/octet-stream\r\n\r\n" % (BOUNDARY, file_name)).encode() + sample.data
    body += ("\r\n--%s--\r\n" % BOUNDARY).encode()
    head = ("POST /api/convert HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
            "Content-Type: multipart/form-data; boundary=%s\r\nContent-Length: %d\r\n\r\n" % (BOUNDARY, len(body)))
    return head.encode(), body


def read_answer(connection):
    """Status and body of an answer on a connection the server closes after it."""
    received = bytearray()
    while True:
        chunk = connection.recv(65536)
        if not chunk:
            break
        received += chunk
    head, _, body = bytes(received).partition(b"\r\n\r\n")
    status_line = head.split(b"\r\n", 1)[0].decode("latin-1")
    found = re.match(r"HTTP/1\.[01] (\d{3})", status_line)
    if not found:
        return 0, b""
    if re.search(rb"\r\ntransfer-encoding: *chunked", head, re.IGNORECASE):
        body = unchunked(body)
    return int(found.group(1)), body


def unchunked(body):
    out = bytearray()
    while body:
        size_line, _, rest = body.partition(b"\r\n")
        size = int(size_line.split(b";")[0], 16)
        if size == 0:
            break
        out += rest[:size]
        body = rest[size + 2:]
    return bytes(out)


def converted(port, sample, slow=False):
    """Sends one conversion, slowly when asked, and returns status and workbook."""
    head, body = convert_request(sample)
    with socket.create_connection(("127.0.0.1", port), timeout=120) as connection:
        connection.sendall(head)
        if slow:
            for start in range(0, len(body), SLOW_BYTES_PER_STEP):
                connection.sendall(body[start:start + SLOW_BYTES_PER_STEP])
                time.sleep(SLOW_STEP_SECONDS)
        else:
            connection.sendall(body)
        return read_answer(connection)


def abort_upload(port, sample, stall_seconds=0.0):
    """Sends half a request and goes away, at once or after standing still."""
    head, body = convert_request(sample)
    with socket.create_connection(("127.0.0.1", port), timeout=60) as connection:
        connection.sendall(head + body[:len(body) // 2])
        time.sleep(stall_seconds)


class Tally:
    def __init__(self):
        self.lock = threading.Lock()
        self.right = 0
        self.wrong = []
        self.requests = 0
        self.seconds = []

    def take(self):
        with self.lock:
            if self.requests >= MAX_REQUESTS:
                return False
            self.requests += 1
            return True

    def check(self, sample, status, workbook, took):
        with self.lock:
            self.seconds.append(took)
            if status == 200 and workbook[:2] == b"PK" and workbook_content(workbook) == sample.expected:
                self.right += 1
            else:
                self.wrong.append("%s: status %d, %d bytes" % (sample.name, status, len(workbook)))

    def latency(self):
        ordered = sorted(self.seconds) or [0.0]
        return "median %.3f s, slowest %.3f s" % (ordered[len(ordered) // 2], ordered[-1])


def converting_client(port, samples, first, until, tally, slow=False):
    number = first
    while time.monotonic() < until and tally.take():
        sample = samples[number % len(samples)]
        number += 1
        start = time.monotonic()
        try:
            status, workbook = converted(port, sample, slow)
        except OSError as problem:
            status, workbook = 0, str(problem).encode()
        tally.check(sample, status, workbook, time.monotonic() - start)


def clients_for(seconds, count, port, samples, tally, slow=False):
    until = time.monotonic() + seconds
    threads = [threading.Thread(target=converting_client, args=(port, samples, n * 3, until, tally, slow))
               for n in range(count)]
    for thread in threads:
        thread.start()
    return threads


# --- the modes ---------------------------------------------------------------------------

def load_run(arguments, samples, server):
    failed = False
    tally = Tally()
    print("plain load: %d clients for %.0f s, server %s" % (arguments.clients, arguments.duration,
                                                            " ".join(server.options)))
    for thread in clients_for(arguments.duration, arguments.clients, server.port, samples, tally):
        thread.join()
    print("  %d right, %d wrong answers (%.1f per second; %s)" % (
        tally.right, len(tally.wrong), tally.right / arguments.duration, tally.latency()))
    for wrong in tally.wrong[:10]:
        print("  wrong: " + wrong)
    failed |= bool(tally.wrong) or tally.right == 0

    # Faults beside the load: the smallest sample, sent at 320 bytes a second, keeps a slow
    # client's upload under way for a while; stalled uploads stop and wait for the server's
    # read timeout; aborted ones leave at once.
    fault_seconds = max(arguments.duration / 2, 25)
    smallest = min(samples, key=lambda sample: len(sample.data))
    others = Tally()
    slow = Tally()
    aborted = [0]
    print("faults: %d clients converting for %.0f s beside 2 slow uploads (%s, %d bytes), %d stalled "
          "and a stream of aborted ones" % (arguments.clients - 2, fault_seconds, smallest.name, len(smallest.data),
                                            STALLED_UPLOADS))
    threads = clients_for(fault_seconds, arguments.clients - 2, server.port, samples, others)
    threads += clients_for(fault_seconds, 2, server.port, [smallest], slow, slow=True)

    def stall():
        abort_upload(server.port, smallest, stall_seconds=min(fault_seconds, 25))

    def abort_many():
        until = time.monotonic() + fault_seconds
        while time.monotonic() < until:
            for sample in samples:
                abort_upload(server.port, sample)
                aborted[0] += 1
            time.sleep(0.05)
    troublemakers = [threading.Thread(target=stall) for _ in range(STALLED_UPLOADS)]
    troublemakers.append(threading.Thread(target=abort_many))
    for thread in troublemakers:
        thread.start()
    for thread in threads + troublemakers:
        thread.join()
    print("  others: %d right, %d wrong (%.1f per second; %s)" % (
        others.right, len(others.wrong), others.right / fault_seconds, others.latency()))
    print("  slow uploads: %d right, %d wrong (%s); aborted uploads: %d" % (
        slow.right, len(slow.wrong), slow.latency(), aborted[0]))
    for wrong in (others.wrong + slow.wrong)[:10]:
        print("  wrong: " + wrong)
    # A stalled upload holds its connection until the server's read timeout (20 s); the
    # others must not wait for that.
    kept_answering = max(others.seconds, default=0) < KEPT_ANSWERING_SECONDS
    print("  the others kept being answered (no answer over %d s): %s" % (
        KEPT_ANSWERING_SECONDS, "yes" if kept_answering else "NO"))
    failed |= bool(others.wrong) or bool(slow.wrong) or others.right == 0 or slow.right == 0 or not kept_answering
    return failed


def batch_conversions(lumvaro, work, scratch, processes, first=0):
    """`lumvaro --batch` on each file, `processes` at a time; returns seconds and outputs,
    numbered from `first` on."""
    def one(numbered):
        number, sample = numbered
        target = os.path.join(scratch, "batch-%d.xlsx" % number)
        subprocess.run([lumvaro, "--batch", sample.path, "-o", target], stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
        return sample, target
    start = time.monotonic()
    with concurrent.futures.ThreadPoolExecutor(processes) as pool:
        done = list(pool.map(one, enumerate(work, start=first)))
    return time.monotonic() - start, done


def served_conversions(port, work, clients):
    """The same files served to `clients` at once; returns seconds and answers."""
    pending = list(enumerate(work))
    lock = threading.Lock()
    answers = []

    def client():
        while True:
            with lock:
                if not pending:
                    return
                _, sample = pending.pop(0)
            status, workbook = converted(port, sample)
            with lock:
                answers.append((sample, status, workbook))
    start = time.monotonic()
    threads = [threading.Thread(target=client) for _ in range(clients)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    return time.monotonic() - start, answers


def throughput_run(arguments, samples, server, scratch):
    work = [sample for _ in range(arguments.rounds) for sample in samples]
    print("throughput: %d conversions (%d samples, %d rounds); server %s for %d clients; "
          "lumvaro --batch %d at a time" % (len(work), len(samples), arguments.rounds, " ".join(server.options),
                                             arguments.clients, arguments.workers))
    # Round by round, each side in turn, so that whatever else the machine does in the
    # meantime weighs on both alike.
    served_seconds = batch_seconds = 0.0
    answers, outputs = [], []
    for round_number in range(arguments.rounds):
        seconds, served = served_conversions(server.port, samples, arguments.clients)
        served_seconds += seconds
        answers += served
        seconds, written = batch_conversions(arguments.lumvaro, samples, scratch, arguments.workers,
                                             first=round_number * len(samples))
        batch_seconds += seconds
        outputs += written

    # Checked after the clock, so that the checking costs neither side time.
    wrong = ["server: %s status %d" % (sample.name, status) for sample, status, workbook in answers
             if status != 200 or workbook_content(workbook) != sample.expected]
    for sample, target in outputs:
        try:
            with open(target, "rb") as workbook:
                if workbook_content(workbook.read()) != sample.expected:
                    wrong.append("batch: " + sample.name)
        except (OSError, zipfile.BadZipFile):
            wrong.append("batch: %s not written" % sample.name)
    served_rate = len(work) / served_seconds
    batch_rate = len(work) / batch_seconds
    print("  server: %.2f conversions per second (%.1f s)" % (served_rate, served_seconds))
    print("  batch:  %.2f conversions per second (%.1f s)" % (batch_rate, batch_seconds))
    print("  ratio server/batch: %.2f (goal: at least 1.5)" % (served_rate / batch_rate))
    for line in wrong[:10]:
        print("  wrong: " + line)
    return bool(wrong)


def main():
    arguments = parsed_arguments()
    if not os.path.isdir(arguments.samples):
        print("skipped: the sample folder %s is absent" % arguments.samples)
        return 77
    arguments.web = os.path.join(arguments.build, "web", "lumvaro-web")
    arguments.lumvaro = os.path.join(arguments.build, "converter", "lumvaro")
    with tempfile.TemporaryDirectory(prefix="lumvaro-web-load-") as scratch:
        samples = tenders(arguments.samples, arguments.lumvaro, scratch)
        if not samples:
            print("no sample converts with %s" % arguments.lumvaro)
            return 1
        print("%d samples the batch mode converts completely" % len(samples))
        # Room to wait for every client, so that a right answer is always a 200.
        server = Server(arguments.web, scratch, arguments.workers, queue=arguments.clients)
        try:
            if arguments.mode == "load":
                failed = load_run(arguments, samples, server)
            else:
                failed = throughput_run(arguments, samples, server, scratch)
            left = server.folders_left_soon()
            print("run folders left behind: %d %s" % (len(left), " ".join(left)))
            failed |= bool(left)
        finally:
            server.stop()
        print(server.memory.report())
    print("FAILED" if failed else "all answers right")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
