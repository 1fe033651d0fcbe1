"""Runs a BASIC program in PC-BASIC (a BASICA emulator) and reports what it left behind.

usage: run_basic.py FOLDER FILE KEYS_HEX SECONDS [VARIABLE...]

FILE is LOADed from FOLDER (as drive C:), the keys (hex bytes; 00 48 is the up arrow) are
queued and the program RUN, for at most SECONDS (a program still waiting for keys then is
killed, so the caller sees a failure). Printed, one item a line:
  FREE <bytes>          FRE(0) right after the LOAD: what the program leaves of BASIC's memory
  ERR <code> <line>     the last BASIC error, 0 0 when there was none (a syntax error
                        leaves only its line: the code reads 0 afterwards)
  MEM <hex>             the 4000 bytes of the text screen at B800:0000
  VAR <name> <hex>      each variable asked for, its value's text as hex bytes
"""
import signal
import sys
import time

import pcbasic
import pcbasic.basic.eventcycle as eventcycle


class _NoYield:
    """The time module, except that sleep(0) returns at once.

    PC-BASIC yields the processor twice per statement with sleep(0); on a busy machine that
    makes a run many times slower without changing what the program does.
    """

    def __getattr__(self, name):
        return getattr(time, name)

    def sleep(self, seconds):
        if seconds > 0:
            time.sleep(seconds)


def screen_memory(session):
    """The 4000 bytes at B800:0000, read without taking any of the program's memory (a
    program that fills BASIC's memory leaves no room for a BASIC array): from the emulator's
    memory where this PC-BASIC has it there, else with PEEK one byte at a time."""
    memory = getattr(getattr(session, '_impl', None), 'all_memory', None)
    if memory is not None and hasattr(memory, '_get_memory_block'):
        return bytes(memory._get_memory_block(0xB8000, 4000))
    session.execute('DEF SEG=&HB800')
    return bytes(int(session.evaluate('PEEK(%d)' % i)) for i in range(4000))


def main():
    folder, name, keys_hex, seconds = sys.argv[1:5]
    wanted = sys.argv[5:]
    signal.alarm(int(seconds))
    eventcycle.time = _NoYield()
    with pcbasic.Session(peek_values={}, devices={'C:': folder}, current_device='C:',
                         output_streams=None, input_streams=None) as session:
        session.execute('LOAD "%s"' % name)
        print('FREE %d' % session.evaluate('FRE(0)'))
        keys = bytes.fromhex(keys_hex).decode('latin-1')
        if keys:
            session.press_keys(keys)
        session.execute('RUN')
        print('ERR %d %d' % (session.evaluate('ERR'), session.evaluate('ERL')))
        print('MEM ' + screen_memory(session).hex())
        for variable in wanted:
            value = session.get_variable(variable)
            text = value if isinstance(value, bytes) else str(value).encode()
            print('VAR %s %s' % (variable, text.hex()))


if __name__ == '__main__':
    main()
