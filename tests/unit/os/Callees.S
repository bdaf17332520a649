# Callees for the checked-call tests: each returns 7 in EAX and removes a fixed number of bytes.
        .text
        .globl _ysl_test_pop0, _ysl_test_pop4, _ysl_test_pop8, _ysl_test_pop12
        .globl _ysl_test_pop16, _ysl_test_pop20, _ysl_test_pop24, _ysl_test_pop28, _ysl_test_pop32
        .globl _ysl_test_clobber
_ysl_test_pop0:  movl $7, %eax; ret
_ysl_test_pop4:  movl $7, %eax; ret $4
_ysl_test_pop8:  movl $7, %eax; ret $8
_ysl_test_pop12: movl $7, %eax; ret $12
_ysl_test_pop16: movl $7, %eax; ret $16
_ysl_test_pop20: movl $7, %eax; ret $20
_ysl_test_pop24: movl $7, %eax; ret $24
_ysl_test_pop28: movl $7, %eax; ret $28
_ysl_test_pop32: movl $7, %eax; ret $32
# Removes its 4 bytes but overwrites the callee-saved EBX, ESI and EDI, which the thunk must give back.
_ysl_test_clobber:
        movl $0x11111111, %ebx
        movl $0x22222222, %esi
        movl $0x33333333, %edi
        movl $7, %eax
        ret $4
