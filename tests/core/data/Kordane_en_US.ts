<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>tst_TorvalineWidget</name>
    <message>
        <source>Close</source>
        <translation>Close (en_US)</translation>
    </message>
</context>
</TS>
