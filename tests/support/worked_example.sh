# Sourced by the shell tests: the 27 lines of the worked example's include file, each
# ended by CR LF, on standard output.
expected_27() {
  printf '%s\r\n' '<<**>>' '<<SET dbf1scr1=CUSTSCR>>' '<<SET dbf1scrtot=1>>' \
    '<<SET dbfname1=CUSTOMER>>' '<<SET dbf1ind1=CUSTNO>>' '<<SET dbf1ind1f1=CUSTNO>>' \
    '<<SET dbf1ind1ft=1>>' '<<SET dbf1indsc1=Customers by number>>' \
    '<<SET dbf1ind2=NAME+CITY>>' '<<SET dbf1ind2f1=NAME>>' '<<SET dbf1ind2f2=CITY>>' \
    '<<SET dbf1ind2ft=2>>' '<<SET dbf1indsc2=Customers by name>>' '<<SET dbf1indtot=2>>' \
    '<<SET dbf1lookup=>>' '<<**>>' '<<SET dbf2scr1=ORDSCR>>' '<<SET dbf2scrtot=1>>' \
    '<<SET dbfname2=ORDERS>>' '<<SET dbf2ind1=CUSTNO+STR(ORDNO,6,0)>>' \
    '<<SET dbf2ind1f1=ORDNO>>' '<<SET dbf2ind1ft=1>>' '<<SET dbf2indsc1=Orders by number>>' \
    '<<SET dbf2indtot=1>>' '<<SET dbf2link=CUSTNO>>' '<<SET dbf2linkstr=CUSTNO>>' \
    '<<SET dbf2lookup=ORDSRCH>>'
}
