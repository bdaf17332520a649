# ysl_call_checked(fn, args, count, stackDelta): a call through a function pointer that measures how many
# bytes the callee removed from the stack. cdecl, i386 (GAS, AT&T syntax).
# It relies on the callee preserving EBP, as every Windows calling convention requires; ESP is rebuilt
# from EBP afterwards, so a callee that removes too few or too many bytes cannot unbalance the caller.
        .text
        .globl  _ysl_call_checked
        .def    _ysl_call_checked; .scl 2; .type 32; .endef
_ysl_call_checked:
        pushl   %ebp
        movl    %esp, %ebp
        pushl   %ebx
        pushl   %esi
        pushl   %edi
        movl    12(%ebp), %esi          # args
        movl    16(%ebp), %ecx          # count
        testl   %ecx, %ecx
        jle     2f
1:      pushl   -4(%esi,%ecx,4)         # the last argument first
        decl    %ecx
        jnz     1b
2:      call    *8(%ebp)                # fn
        # The stack pointer before the pushes is EBP - 12 (after the three saved registers).
        movl    %esp, %ecx
        leal    -12(%ebp), %edx
        subl    %edx, %ecx              # after minus before
        movl    20(%ebp), %edx          # stackDelta
        testl   %edx, %edx
        jz      3f
        movl    %ecx, (%edx)
3:      leal    -12(%ebp), %esp
        popl    %edi
        popl    %esi
        popl    %ebx
        popl    %ebp
        ret
